#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/audio/MusicSynth.h"
#include "platform/audio/sdl/MusicStream.h"

namespace sh {
namespace {

constexpr int kRate = 44100, kChannels = 2;

// What the mixer's loader made of a clip: the whole of it converted at once.
std::vector<int16_t> ConvertedWhole(const std::vector<int16_t>& mono, int fromRate) {
  SDL_AudioCVT cvt;
  EXPECT_GE(SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, fromRate, AUDIO_S16SYS, kChannels, kRate), 0);
  cvt.len = static_cast<int>(mono.size() * sizeof(int16_t));
  std::vector<uint8_t> buffer(static_cast<size_t>(cvt.len) * cvt.len_mult);
  std::memcpy(buffer.data(), mono.data(), static_cast<size_t>(cvt.len));
  cvt.buf = buffer.data();
  EXPECT_EQ(SDL_ConvertAudio(&cvt), 0);
  std::vector<int16_t> out(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
  std::memcpy(out.data(), buffer.data(), out.size() * sizeof(int16_t));
  return out;
}

std::vector<int16_t> Read(MusicStream& music, size_t samples, int block) {
  std::vector<int16_t> out(samples);
  auto* bytes = reinterpret_cast<uint8_t*>(out.data());
  for (size_t done = 0; done < samples * 2;) {
    const int n = static_cast<int>(std::min<size_t>(block, samples * 2 - done));
    music.Read(bytes + done, n);
    done += n;
  }
  return out;
}

// The loop streamed block by block gives the samples of the whole loop converted at once,
// and past its end it goes on with its start as if the loop were written out twice: the
// same samples as before, with no seam.
TEST(MusicStreamTest, StreamsTheSamplesOfTheWholeLoopRoundAndRound) {
  const AudioClipPtr loop = SynthesizeMusicLoop();
  std::vector<int16_t> twice(loop->samples);
  twice.insert(twice.end(), loop->samples.begin(), loop->samples.end());
  const std::vector<int16_t> expected = ConvertedWhole(twice, loop->sampleRate);
  const size_t period = loop->samples.size() * kRate / loop->sampleRate * kChannels;
  ASSERT_GE(expected.size(), 2 * period - 64);

  MusicStream music(loop, kRate, kChannels);
  ASSERT_TRUE(music.Ok());
  // An odd block size, so blocks end anywhere in the clip.
  const std::vector<int16_t> streamed = Read(music, 2 * period, 4 * 1027);
  // The converters treat the very first and last samples differently (history, padding).
  constexpr size_t kEdge = 256;
  int worst = 0;
  for (size_t i = kEdge; i + kEdge < 2 * period; ++i)
    worst = std::max(worst, std::abs(streamed[i] - expected[i]));
  EXPECT_LE(worst, 1);
  for (size_t i = period - 8; i < period + 8; ++i)
    EXPECT_NEAR(streamed[i], expected[i], 1) << "at the seam, " << i;
}

// Mixing adds the loop at the volume; paused, it adds nothing and picks up where it held.
TEST(MusicStreamTest, MixesAtItsVolumeAndHoldsItsPlaceWhilePaused) {
  const AudioClipPtr loop = SynthesizeMusicLoop();
  MusicStream reference(loop, kRate, kChannels), music(loop, kRate, kChannels);
  const std::vector<int16_t> full = Read(reference, 8192, 4096);

  std::vector<int16_t> out(8192, 0);
  auto* bytes = reinterpret_cast<uint8_t*>(out.data());
  music.SetVolume(0.5f);
  music.Mix(bytes, 4096 * 2);  // the first half, at half volume
  music.SetPaused(true);
  std::vector<int16_t> silent(2048, 0);
  music.Mix(reinterpret_cast<uint8_t*>(silent.data()), 4096);
  EXPECT_EQ(silent, std::vector<int16_t>(2048, 0));
  music.SetPaused(false);
  music.SetVolume(3.0f);  // clamped to full
  EXPECT_EQ(music.Volume(), 1.0f);
  music.Mix(bytes + 4096 * 2, 4096 * 2);

  int loudest = 0;
  for (size_t i = 0; i < 4096; ++i) {
    EXPECT_NEAR(out[i], full[i] / 2, 1) << i;
    loudest = std::max(loudest, std::abs(static_cast<int>(full[i])));
  }
  EXPECT_GT(loudest, 100) << "the start of the loop is not silence";
  for (size_t i = 4096; i < 8192; ++i) ASSERT_EQ(out[i], full[i]) << "resumed where it held, at " << i;
}

}  // namespace
}  // namespace sh
