#include "platform/audio/MusicSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace sh {
namespace {

constexpr int kSampleRate = 22050;  // nothing in a pad this soft needs more
constexpr double kBeat = 60.0 / 72.0;
constexpr int kBeatsPerBar = 4;
constexpr int kBars = 4;
constexpr double kBar = kBeat * kBeatsPerBar;
constexpr double kLoopSeconds = kBar * kBars;
constexpr double kPeak = 0.32;  // below the effects, so a sale is still heard over it

double Hz(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

// One bar of the progression: Cmaj7, Am7, Fmaj7, G6, each with its bass note.
struct Chord {
  int bass;
  int notes[4];
};
constexpr Chord kChords[kBars] = {
    {36, {52, 55, 59, 64}},  // C: E G B E
    {33, {52, 55, 57, 60}},  // Am7: E G A C
    {29, {53, 57, 60, 64}},  // Fmaj7: F A C E
    {31, {50, 55, 59, 64}},  // G6: D G B E
};

// The bell line, by eighth note of the loop: a note of the C major pentatonic or a rest (0).
constexpr int kBells[kBars * kBeatsPerBar * 2] = {
    76, 0, 79, 0,  0,  0, 74, 0,  //
    72, 0, 0,  76, 0,  0, 0,  0,  //
    77, 0, 76, 0,  72, 0, 0,  0,  //
    74, 0, 0,  71, 0,  0, 0,  0,  //
};

// Adds a voice into the loop, wrapping past the end to the start, so the tail of the last
// bar sounds under the first one again. The voice is asked for its samples in order, one a
// call, with the time since it started.
template <class Wave>
void AddWrapped(std::vector<double>& out, double start, double seconds, Wave wave) {
  const size_t first = static_cast<size_t>(start * kSampleRate);
  const size_t count = static_cast<size_t>(seconds * kSampleRate);
  for (size_t i = 0; i < count; ++i)
    out[(first + i) % out.size()] += wave(static_cast<double>(i) / kSampleRate);
}

// sin(2 pi hz t) at t = 0, 1/rate, 2/rate, ...: each sample turns (sin, cos) by one step's
// angle, four multiplications instead of a call to std::sin (the loop is made before the
// first frame, and those calls were a fifth of the start-up's time). Over the longest voice
// it drifts from std::sin by about 1e-11, far below the last bit of a 16-bit sample.
class Sine {
 public:
  explicit Sine(double hz)
      : stepSin_(std::sin(2.0 * std::numbers::pi * hz / kSampleRate)),
        stepCos_(std::cos(2.0 * std::numbers::pi * hz / kSampleRate)) {}
  double Next() {
    const double value = sin_;
    sin_ = value * stepCos_ + cos_ * stepSin_;
    cos_ = cos_ * stepCos_ - value * stepSin_;
    return value;
  }

 private:
  double stepSin_, stepCos_;
  double sin_ = 0.0, cos_ = 1.0;
};

// exp(-perSecond t) at the same times, one multiplication a sample.
class Decay {
 public:
  explicit Decay(double perSecond) : factor_(std::exp(-perSecond / kSampleRate)) {}
  double Next() {
    const double value = value_;
    value_ *= factor_;
    return value;
  }

 private:
  double factor_;
  double value_ = 1.0;
};

// A pad voice: slow swell, long hold, slow release; two slightly detuned sines for width.
void AddPad(std::vector<double>& out, double start, int note, double gain) {
  constexpr double kAttack = 0.9, kHold = kBar - 0.2, kRelease = 1.6;
  const double hz = Hz(note);
  AddWrapped(out, start, kHold + kRelease,
             [=, low = Sine(hz * 0.998), high = Sine(hz * 1.002)](double t) mutable {
               const double swell = t < kAttack ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / kAttack) : 1.0;
               const double fade =
                   t < kHold ? 1.0 : std::exp(-3.5 * (t - kHold) / kRelease) * (1.0 - (t - kHold) / kRelease);
               return gain * swell * fade * (0.5 * low.Next() + 0.5 * high.Next());
             });
}

// A soft bell: a sine with a quiet octave above, dying away over about two seconds.
void AddBell(std::vector<double>& out, double start, int note, double gain) {
  const double hz = Hz(note);
  AddWrapped(out, start, 2.4,
             [=, tone = Sine(hz), octave = Sine(hz * 2.0), decay = Decay(2.2),
              octaveDecay = Decay(4.0)](double t) mutable {
               const double attack = std::min(t / 0.006, 1.0);
               const double tail = std::min((2.4 - t) / 0.05, 1.0);
               return gain * attack * tail * decay.Next() *
                      (tone.Next() + 0.18 * octave.Next() * octaveDecay.Next());
             });
}

void AddBass(std::vector<double>& out, double start, int note, double gain) {
  const double hz = Hz(note);
  AddWrapped(out, start, kBar + 0.6, [=, tone = Sine(hz), decay = Decay(0.5)](double t) mutable {
    const double attack = std::min(t / 0.08, 1.0);
    const double tail = std::min((kBar + 0.6 - t) / 0.3, 1.0);
    return gain * attack * tail * decay.Next() * tone.Next();
  });
}

AudioClipPtr Make() {
  std::vector<double> mix(static_cast<size_t>(kLoopSeconds * kSampleRate), 0.0);
  for (int bar = 0; bar < kBars; ++bar) {
    const double start = bar * kBar;
    for (const int note : kChords[bar].notes) AddPad(mix, start, note, 0.16);
    AddBass(mix, start, kChords[bar].bass, 0.30);
  }
  for (int eighth = 0; eighth < kBars * kBeatsPerBar * 2; ++eighth)
    if (kBells[eighth] != 0) AddBell(mix, eighth * kBeat * 0.5, kBells[eighth], 0.22);

  double loudest = 0;
  for (const double v : mix) loudest = std::max(loudest, std::abs(v));
  const double scale = loudest > 0 ? kPeak / loudest : 0;
  auto clip = std::make_shared<AudioClip>();
  clip->name = "workshop";
  clip->sampleRate = kSampleRate;
  clip->samples.resize(mix.size());
  std::transform(mix.begin(), mix.end(), clip->samples.begin(),
                 [scale](double v) { return static_cast<int16_t>(std::lround(v * scale * 32767.0)); });
  return clip;
}

}  // namespace

AudioClipPtr SynthesizeMusicLoop() {
  static const AudioClipPtr loop = Make();
  return loop;
}

}  // namespace sh
