/*
 * Tests synthesized sounds by measuring their samples instead of comparing them with stored audio.
 * A table gives each effect its limits for length, peak and strongest frequency, and one
 * parameterised test checks them along with the clip's ends and its largest step. DominantHz
 * supplies the frequencies, also for comparing the early and late parts of a clip. The music loop
 * gets its own test for level, length, joining and gaps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "platform/audio/MusicSynth.h"
#include "platform/audio/SoundSynth.h"

namespace sh {
namespace {

// The largest positive 16-bit sample; levels below are fractions of it, so 0 dBFS means a peak of
// 32767.
constexpr double kFullScale = 32767.0;

// The strongest frequency of a stretch of samples, on a 10 Hz grid (Goertzel per bin).
double DominantHz(const AudioClip& clip, double fromSeconds, double toSeconds) {
  const size_t first = static_cast<size_t>(fromSeconds * clip.sampleRate);
  // A stretch reaching past the end is cut to the clip, so callers may pass a generous end time.
  const size_t last = std::min(clip.samples.size(), static_cast<size_t>(toSeconds * clip.sampleRate));
  // Starting below zero lets the first bin win even with no power at all, so silence or an empty
  // stretch reports 100 Hz.
  double bestHz = 0, bestPower = -1;
  for (double hz = 100; hz <= 4000; hz += 10) {
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / clip.sampleRate);
    double s1 = 0, s2 = 0;
    for (size_t i = first; i < last; ++i) {
      // Each bin runs a two-term resonator over the samples; its state grows when the sound holds
      // that frequency.
      const double s0 = clip.samples[i] / kFullScale + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    // The squared magnitude of the bin. It is not divided by the length, because all bins see the
    // same samples and only their order matters.
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    if (power > bestPower) bestPower = power, bestHz = hz;
  }
  return bestHz;
}

struct ClipCase {
  const char* kind;
  double minSeconds, maxSeconds;
  double minHz, maxHz;  // where the strongest frequency of the whole clip lies
  // Decibels relative to full scale: -6 is a peak near 16400, and the -14 of the refusal is one
  // near 6500.
  double peakDb = -6.0;
};

class SoundSynthTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(SoundSynthTest, IsAShortCleanClipOfItsOwnCharacter) {
  const ClipCase& c = GetParam();
  const AudioClipPtr clip = SynthesizeClip(c.kind);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, c.kind);
  EXPECT_EQ(clip->sampleRate, 44100);
  EXPECT_GE(clip->Seconds(), c.minSeconds);
  EXPECT_LE(clip->Seconds(), c.maxSeconds);

  const auto& s = clip->samples;
  int peak = 0, jump = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Widening to int first gives -32768 a positive counterpart, which 16 bits cannot hold.
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    if (i > 0) jump = std::max(jump, std::abs(s[i] - s[i - 1]));
  }
  EXPECT_NEAR(20.0 * std::log10(peak / kFullScale), c.peakDb, 1.0) << "peak in dBFS";
  // A clip that begins or ends away from zero clicks against the silence around it; one percent
  // allows about 327.
  EXPECT_LE(std::abs(s.front()), 0.01 * kFullScale);
  EXPECT_LE(std::abs(s.back()), 0.01 * kFullScale);
  EXPECT_LT(jump, 0.15 * kFullScale) << "a step that large is heard as a click";

  const double hz = DominantHz(*clip, 0, clip->Seconds());
  EXPECT_GE(hz, c.minHz);
  EXPECT_LE(hz, c.maxHz);
}

// The last argument names each case after its kind, so a failure reads "coin" instead of an index.
INSTANTIATE_TEST_SUITE_P(Kinds, SoundSynthTest,
                         ::testing::Values(ClipCase{"coin", 0.2, 0.3, 950, 1350},
                                           ClipCase{"levelup", 0.5, 0.7, 500, 1100},
                                           ClipCase{"upgrade", 0.3, 0.5, 850, 1350},
                                           ClipCase{"click", 0.03, 0.07, 800, 2000},
                                           ClipCase{"refusal", 0.2, 0.3, 250, 420, -14.0}),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST(SoundSynth, TheLevelUpRisesAndTheCoinStepsUp) {
  const AudioClipPtr levelUp = SynthesizeClip("levelup");
  // The late window ends at 0.5 s, the shortest length the table allows this clip, so it stays
  // inside the sound.
  EXPECT_LT(DominantHz(*levelUp, 0.0, 0.09), DominantHz(*levelUp, 0.32, 0.5));
  const AudioClipPtr coin = SynthesizeClip("coin");
  EXPECT_LT(DominantHz(*coin, 0.0, 0.06), DominantHz(*coin, 0.1, 0.25));
}

TEST(SoundSynth, KindsDifferAndUnknownKindsGiveNothing) {
  // Starting j after i compares each pair once and never a kind with itself.
  for (size_t i = 0; i < kSynthesizedClipKinds.size(); ++i)
    for (size_t j = i + 1; j < kSynthesizedClipKinds.size(); ++j)
      EXPECT_NE(SynthesizeClip(kSynthesizedClipKinds[i])->samples,
                SynthesizeClip(kSynthesizedClipKinds[j])->samples);
  EXPECT_EQ(SynthesizeClip("coin")->samples, SynthesizeClip("coin")->samples) << "the same every launch";
  EXPECT_FALSE(SynthesizeClip(""));
  // Names must match in case too.
  EXPECT_FALSE(SynthesizeClip("Coin"));
}

// The loop is made once, sits well below the effects, never falls silent for long, and its
// end runs into its start with no step a listener would hear as a click at every repeat.
TEST(MusicSynth, AQuietLoopThatJoinsWithoutAClick) {
  const AudioClipPtr loop = SynthesizeMusicLoop();
  ASSERT_TRUE(loop);
  // Compares the pointers, not the samples: the second call has to hand back the same clip.
  EXPECT_EQ(loop, SynthesizeMusicLoop());
  EXPECT_EQ(loop->name, "workshop");
  // The product comes to about 13.33 seconds.
  EXPECT_NEAR(loop->Seconds(), 4 * 4 * 60.0 / 72.0, 0.01);
  int peak = 0;
  double largestStep = 0;
  for (size_t i = 0; i < loop->samples.size(); ++i) {
    peak = std::max(peak, std::abs(static_cast<int>(loop->samples[i])));
    const int next = loop->samples[(i + 1) % loop->samples.size()];
    largestStep = std::max(largestStep, std::abs(static_cast<double>(next - loop->samples[i])));
  }
  // As a level this is about -9.9 dBFS, some 4 dB under the usual -6 of the effects.
  EXPECT_NEAR(peak / kFullScale, 0.32, 0.01);
  const double seam = std::abs(static_cast<double>(loop->samples.front() - loop->samples.back()));
  EXPECT_LE(seam, largestStep) << "the join is no steeper than the music itself";
  // Every half second carries sound: a pad that drops out would be heard as a gap.
  const size_t half = static_cast<size_t>(loop->sampleRate / 2);
  // Only whole half seconds are measured; a shorter rest at the end is left out.
  for (size_t start = 0; start + half <= loop->samples.size(); start += half) {
    double energy = 0;
    for (size_t i = start; i < start + half; ++i) energy += std::pow(loop->samples[i] / kFullScale, 2);
    // The root mean square of the window, so a single loud sample cannot hide a gap; 0.02 is about
    // -34 dBFS.
    EXPECT_GT(std::sqrt(energy / half), 0.02)
        << "near-silence at " << start / double(loop->sampleRate) << " s";
  }
}

}  // namespace
}  // namespace sh
