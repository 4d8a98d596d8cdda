#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace sh {
namespace {

constexpr int kSampleRate = 44100;
constexpr double kPeak = 0.5;          // -6 dBFS leaves room for several effects at once
constexpr double kClipFadeIn = 0.003;  // seconds
constexpr double kClipFadeOut = 0.015;
constexpr double kVoiceFade = 0.008;  // every voice fades out on its own before it stops

// A pitched voice: a sine with some triangle for brightness, gliding from `hz` to `endHz`,
// dying away at `decay` per second after a short attack.
struct Tone {
  double start;
  double length;
  double hz;
  double endHz;
  double decay;
  double gain;
  double triangle;
  double attack = 0.004;
};

// A band of noise whose centre sweeps from `lowHz` to `highHz`, swelling and fading like air.
struct Noise {
  double start;
  double length;
  double lowHz;
  double highHz;
  double gain;
};

struct Recipe {
  std::string_view kind;
  double seconds;
  std::vector<Tone> tones;
  std::vector<Noise> noises;
  double peak = kPeak;  // linear, of full scale
};

constexpr double kB5 = 987.77, kE6 = 1318.51;
constexpr double kC5 = 523.25, kE5 = 659.26, kG5 = 783.99, kC6 = 1046.50;
constexpr double kA5 = 880.00;
constexpr double kD4 = 293.66, kG4 = 392.00;
constexpr double kSoftPeak = 0.2;  // about -14 dBFS

const std::vector<Recipe>& Recipes() {
  static const std::vector<Recipe> recipes{
      {"coin",
       0.25,
       {{0.000, 0.090, kB5, kB5, 28.0, 0.8, 0.3}, {0.070, 0.180, kE6, kE6, 14.0, 1.0, 0.3}},
       {}},
      {"levelup",
       0.60,
       {{0.00, 0.22, kC5, kC5, 8.0, 0.8, 0.4},
        {0.10, 0.22, kE5, kE5, 8.0, 0.8, 0.4},
        {0.20, 0.22, kG5, kG5, 8.0, 0.8, 0.4},
        {0.30, 0.30, kC6, kC6, 6.0, 1.0, 0.4}},
       {}},
      {"upgrade",
       0.40,
       {{0.16, 0.24, kA5, kA5, 9.0, 0.7, 0.1}, {0.16, 0.24, kE6, kE6, 12.0, 0.35, 0.0}},
       {{0.00, 0.28, 300.0, 3000.0, 0.9}}},
      {"click", 0.05, {{0.0, 0.05, 1800.0, 900.0, 90.0, 1.0, 0.0, 0.001}}, {}},
      // Two low notes stepping down, well under the others: a "not yet", never a buzzer.
      {"refusal",
       0.26,
       {{0.00, 0.10, kG4, kG4 * 0.97, 16.0, 0.9, 0.2}, {0.11, 0.15, kD4, kD4 * 0.97, 14.0, 1.0, 0.2}},
       {},
       kSoftPeak},
  };
  return recipes;
}

// Rises as a half cosine from 0 to 1 over `width`: no corner where the sound begins.
double Ramp(double t, double width) {
  if (t <= 0) return 0;
  if (t >= width) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * t / width);
}

double Triangle(double phase) { return 2.0 / std::numbers::pi * std::asin(std::sin(phase)); }

void AddTone(std::vector<double>& out, const Tone& tone) {
  const int first = static_cast<int>(tone.start * kSampleRate);
  const int count = static_cast<int>(tone.length * kSampleRate);
  double phase = 0;
  for (int i = 0; i < count && first + i < static_cast<int>(out.size()); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double hz = tone.hz + (tone.endHz - tone.hz) * (t / tone.length);
    phase += 2.0 * std::numbers::pi * hz / kSampleRate;
    const double wave = (1.0 - tone.triangle) * std::sin(phase) + tone.triangle * Triangle(phase);
    const double envelope =
        Ramp(t, tone.attack) * std::exp(-tone.decay * t) * Ramp(tone.length - t, kVoiceFade);
    out[first + i] += tone.gain * envelope * wave;
  }
}

void AddNoise(std::vector<double>& out, const Noise& noise) {
  const int first = static_cast<int>(noise.start * kSampleRate);
  const int count = static_cast<int>(noise.length * kSampleRate);
  uint32_t state = 0x9E3779B9u;  // fixed, so the clip is the same every launch
  double low = 0, band = 0;
  for (int i = 0; i < count && first + i < static_cast<int>(out.size()); ++i) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    const double white = static_cast<double>(state) / 2147483648.0 - 1.0;
    const double p = static_cast<double>(i) / count;
    // A state-variable band pass whose centre climbs: the rising hiss of a whoosh.
    const double hz = noise.lowHz * std::pow(noise.highHz / noise.lowHz, p);
    const double f = 2.0 * std::sin(std::numbers::pi * hz / kSampleRate);
    const double high = white - low - 1.2 * band;
    band += f * high;
    low += f * band;
    const double swell = std::sin(std::numbers::pi * p);
    out[first + i] += noise.gain * swell * swell * band;
  }
}

std::vector<int16_t> Finish(std::vector<double>& mix, double peak) {
  const double seconds = static_cast<double>(mix.size()) / kSampleRate;
  double loudest = 0;
  for (size_t i = 0; i < mix.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    mix[i] *= Ramp(t, kClipFadeIn) * Ramp(seconds - t, kClipFadeOut);
    loudest = std::max(loudest, std::abs(mix[i]));
  }
  const double scale = loudest > 0 ? peak / loudest : 0;
  std::vector<int16_t> samples(mix.size());
  std::transform(mix.begin(), mix.end(), samples.begin(),
                 [scale](double v) { return static_cast<int16_t>(std::lround(v * scale * 32767.0)); });
  return samples;
}

}  // namespace

AudioClipPtr SynthesizeClip(std::string_view kind) {
  const auto& recipes = Recipes();
  const auto recipe =
      std::find_if(recipes.begin(), recipes.end(), [&](const Recipe& r) { return r.kind == kind; });
  if (recipe == recipes.end()) return nullptr;
  std::vector<double> mix(static_cast<size_t>(recipe->seconds * kSampleRate), 0.0);
  for (const Tone& tone : recipe->tones) AddTone(mix, tone);
  for (const Noise& noise : recipe->noises) AddNoise(mix, noise);
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::string(kind);
  clip->sampleRate = kSampleRate;
  clip->samples = Finish(mix, recipe->peak);
  return clip;
}

}  // namespace sh
