// The device's mix, driven directly on a buffer: what the callback hands SDL.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/audio/MusicSynth.h"
#include "platform/audio/sdl/ChannelMixer.h"
#include "platform/audio/sdl/MusicStream.h"

namespace sh {
namespace {

using Samples = std::vector<int16_t>;

const uint8_t* Bytes(const Samples& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
int Size(const Samples& s) { return static_cast<int>(s.size() * sizeof(int16_t)); }

Samples Mix(ChannelMixer& mixer, size_t samples) {
  Samples out(samples, 1234);  // not silence: the mix must clear what the device hands it
  mixer.Mix(reinterpret_cast<uint8_t*>(out.data()), Size(out));
  return out;
}

// Two effects add sample by sample and clip at the ends of the 16-bit range, at the effects
// volume (SDL's scale: v * 128 rounded, each sample times v / 128, toward zero).
TEST(ChannelMixerTest, AddsTheChannelsAndClipsAtTheEffectsVolume) {
  struct Case {
    float volume;
    int16_t a, b, expected;
  };
  const Case cases[] = {
      {1.0f, 1000, -300, 700},   {1.0f, 20000, 20000, 32767}, {1.0f, -20000, -20000, -32768},
      {1.0f, 32767, -32768, -1}, {0.5f, 20000, 20000, 20000}, {0.5f, -32768, -32768, -32768},
      {0.25f, 1001, 3, 250},     {0.0f, 30000, 30000, 0},     {7.0f, 20000, 20000, 32767},
      {-1.0f, 5000, 5000, 0},
  };
  for (const Case& c : cases) {
    ChannelMixer mixer(4);
    mixer.SetVolume(c.volume);
    const Samples a(6, c.a), b(6, c.b);
    mixer.Play(Bytes(a), Size(a));
    mixer.Play(Bytes(b), Size(b));
    EXPECT_EQ(Mix(mixer, 6), Samples(6, c.expected)) << c.volume << ": " << c.a << " + " << c.b;
  }
}

TEST(ChannelMixerTest, VolumeTakesSdlsScale) {
  const std::pair<float, int> cases[] = {{0.0f, 0},   {0.004f, 1}, {0.25f, 32}, {0.5f, 64},
                                         {1.0f, 128}, {7.0f, 128}, {-1.0f, 0},  {std::nanf(""), 0}};
  ChannelMixer mixer(1);
  EXPECT_EQ(mixer.Volume(), SDL_MIX_MAXVOLUME) << "full volume before anything sets it";
  for (const auto& [volume, expected] : cases) {
    mixer.SetVolume(volume);
    EXPECT_EQ(mixer.Volume(), expected) << volume;
  }
}

// An effect that ends inside a buffer leaves silence after it and frees its channel; one
// longer than a buffer goes on where the last buffer stopped.
TEST(ChannelMixerTest, EffectsPlayOnAcrossBuffersAndFreeTheirChannelAtTheEnd) {
  ChannelMixer mixer(2);
  Samples ramp(10);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(100 * (i + 1));
  const Samples shortOne(3, 7);
  EXPECT_EQ(mixer.Play(Bytes(ramp), Size(ramp)), 0);
  EXPECT_EQ(mixer.Play(Bytes(shortOne), Size(shortOne)), 1);
  EXPECT_EQ(mixer.Playing(), 2);
  EXPECT_EQ(Mix(mixer, 4), (Samples{107, 207, 307, 400}));
  EXPECT_EQ(mixer.Playing(), 1);
  EXPECT_EQ(Mix(mixer, 8), (Samples{500, 600, 700, 800, 900, 1000, 0, 0}));
  EXPECT_EQ(mixer.Playing(), 0);
  EXPECT_EQ(Mix(mixer, 3), Samples(3, 0));
  EXPECT_EQ(mixer.Play(nullptr, 4), -1);
  EXPECT_EQ(mixer.Play(Bytes(ramp), 0), -1);
  EXPECT_EQ(mixer.Playing(), 0);
}

// A free channel is taken first (the lowest); with every channel busy the effect started
// longest ago gives way, and the same clip played again plays once more beside itself.
TEST(ChannelMixerTest, AFreeChannelFirstThenTheOldestEffectGivesWay) {
  ChannelMixer mixer(3);
  const Samples longOne(100, 1), shortOne(2, 10), other(100, 1000);
  EXPECT_EQ(mixer.Play(Bytes(longOne), Size(longOne)), 0);
  EXPECT_EQ(mixer.Play(Bytes(shortOne), Size(shortOne)), 1);
  EXPECT_EQ(mixer.Play(Bytes(longOne), Size(longOne)), 2);
  EXPECT_EQ(Mix(mixer, 2), Samples(2, 12)) << "the same clip twice sounds twice";
  EXPECT_EQ(mixer.Play(Bytes(other), Size(other)), 1) << "the channel the short one freed";
  EXPECT_EQ(mixer.Play(Bytes(other), Size(other)), 0) << "all busy: the first long one gives way";
  EXPECT_EQ(mixer.Play(Bytes(shortOne), Size(shortOne)), 2) << "then the second";
  EXPECT_EQ(mixer.Playing(), 3);
  // Channels 0 and 1 both play `other` from its start, channel 2 the short one.
  EXPECT_EQ(Mix(mixer, 3), (Samples{2010, 2010, 2000}));
  EXPECT_EQ(mixer.Play(Bytes(longOne), Size(longOne)), 2);
  EXPECT_EQ(mixer.Play(Bytes(longOne), Size(longOne)), 1) << "the oldest is now the one on channel 1";
  mixer.StopEffects();
  EXPECT_EQ(mixer.Playing(), 0);
  EXPECT_EQ(Mix(mixer, 2), Samples(2, 0));
}

// The music goes in first at its own volume, the effects over it at theirs, with one clip
// for the sum; a paused loop leaves the effects alone, and no music is silence under them.
TEST(ChannelMixerTest, TheMusicUnderTheEffectsEachAtItsOwnVolume) {
  constexpr int kRate = 44100, kChannels = 2;
  constexpr size_t kSamples = 2 * kRate * kChannels;  // two seconds: the loop swells after its start
  const AudioClipPtr loop = SynthesizeMusicLoop();
  MusicStream reference(loop, kRate, kChannels), music(loop, kRate, kChannels);
  ASSERT_TRUE(music.Ok());
  Samples full(kSamples);
  reference.Read(reinterpret_cast<uint8_t*>(full.data()), Size(full));

  Samples effect(kSamples);
  for (size_t i = 0; i < kSamples; ++i) effect[i] = static_cast<int16_t>(i % 2 ? 32000 : -32000);
  ChannelMixer mixer(2);
  music.SetVolume(0.75f);  // 96 of 128
  mixer.SetVolume(0.9f);   // 115 of 128
  mixer.SetMusic(&music);
  EXPECT_EQ(mixer.Music(), &music);
  mixer.Play(Bytes(effect), Size(effect));
  const Samples mixed = Mix(mixer, kSamples);
  int clipped = 0;
  for (size_t i = 0; i < kSamples; ++i) {
    const int sum = full[i] * 96 / 128 + effect[i] * 115 / 128;
    const int expected = std::clamp(sum, -32768, 32767);
    clipped += expected != sum;
    ASSERT_EQ(mixed[i], expected) << i;
  }
  EXPECT_GT(clipped, 0) << "the loop's louder samples push the effect over the top";

  music.SetPaused(true);
  mixer.Play(Bytes(effect), Size(effect));
  const Samples paused = Mix(mixer, kSamples);
  for (size_t i = 0; i < kSamples; ++i) ASSERT_EQ(paused[i], effect[i] * 115 / 128) << i;
  mixer.SetMusic(nullptr);
  mixer.Play(Bytes(effect), Size(effect));
  EXPECT_EQ(Mix(mixer, kSamples), paused);
}

}  // namespace
}  // namespace sh
