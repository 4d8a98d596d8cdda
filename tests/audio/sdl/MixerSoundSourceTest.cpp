#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/MusicSynth.h"
#include "platform/audio/SoundSynth.h"
#include "platform/audio/sdl/MixerSoundSource.h"
#include "platform/audio/sdl/MusicStream.h"

namespace sh {
namespace {

// The dummy driver consumes audio without a sound card, so this runs on any machine.
class MixerSoundSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error = "stale";
    source = CreateMixerSoundSource(error);
    ASSERT_TRUE(source) << error;
    EXPECT_TRUE(error.empty());
  }

  std::unique_ptr<MixerSoundSource> source;
};

TEST_F(MixerSoundSourceTest, PlaysMoreOverlappingEffectsThanItHasChannels) {
  const AudioClipPtr coin = SynthesizeClip("coin");
  const AudioClipPtr click = SynthesizeClip("click");
  for (int i = 0; i < 40; ++i) source->PlayOneShot(i % 4 ? coin : click);
  source->PlayOneShot(nullptr);
  source->PlayOneShot(std::make_shared<AudioClip>(AudioClip{"silence", 44100, {}}));
  const std::map<std::string, int> expected{{"click", 10}, {"coin", 30}, {"silence", 1}};
  EXPECT_EQ(source->PlayCounts(), expected);
}

// The device's own thread plays the effects out: a flood takes no more than the channels, and
// they come free again as the device consumes them. Closing with sound playing is clean.
TEST_F(MixerSoundSourceTest, TheDevicePlaysTheEffectsOut) {
  EXPECT_EQ(source->Spec().format, AUDIO_S16SYS);
  EXPECT_GT(source->Spec().freq, 0);
  EXPECT_GT(source->Spec().channels, 0);
  const AudioClipPtr click = SynthesizeClip("click");
  for (int i = 0; i < 40; ++i) source->PlayOneShot(click);
  EXPECT_GT(source->PlayingEffects(), 0);
  EXPECT_LE(source->PlayingEffects(), MixerSoundSource::kEffectChannels);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (source->PlayingEffects() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(source->PlayingEffects(), 0) << "the device never took the effects";
  source->PlayMusicLoop(SynthesizeMusicLoop());
  for (int i = 0; i < 20; ++i) source->PlayOneShot(click);
  source.reset();
}

TEST_F(MixerSoundSourceTest, TheDeviceOpensAgainAfterItWasClosed) {
  source->PlayOneShot(SynthesizeClip("levelup"));
  source.reset();
  std::string error;
  source = CreateMixerSoundSource(error);
  ASSERT_TRUE(source) << error;
  source->PlayOneShot(SynthesizeClip("upgrade"));
  EXPECT_EQ(source->PlayCounts().at("upgrade"), 1);
}

// The music plays beside the effects at its own volume: a flood of effects never takes it
// over, and both volumes reach the device at once.
TEST_F(MixerSoundSourceTest, TheMusicLoopsBesideTheEffectsAtItsOwnVolume) {
  const auto music = [this] { return source->Music(); };
  source->SetMusicVolume(0.5f);
  source->SetEffectsVolume(0.25f);
  source->PlayMusicLoop(SynthesizeMusicLoop());
  ASSERT_NE(music(), nullptr);
  EXPECT_EQ(music()->Clip(), SynthesizeMusicLoop());
  EXPECT_EQ(music()->Volume(), 0.5f);
  EXPECT_EQ(source->EffectsVolume(), SDL_MIX_MAXVOLUME / 4);
  const AudioClipPtr coin = SynthesizeClip("coin");
  for (int i = 0; i < 40; ++i) source->PlayOneShot(coin);
  ASSERT_NE(music(), nullptr);
  EXPECT_FALSE(music()->Paused());
  EXPECT_EQ(source->PlayCounts().at("coin"), 40);

  source->SetMusicPaused(true);
  EXPECT_TRUE(music()->Paused());
  source->PlayMusicLoop(SynthesizeMusicLoop());
  EXPECT_TRUE(music()->Paused()) << "a new loop while paused stays paused";
  source->SetMusicPaused(false);
  EXPECT_FALSE(music()->Paused());
  source->SetEffectsVolume(7.0f);
  EXPECT_EQ(source->EffectsVolume(), SDL_MIX_MAXVOLUME);
  source->SetMusicVolume(0.0f);
  EXPECT_EQ(music()->Volume(), 0.0f);
  source->SetMusicVolume(0.5f);
  source->PlayMusicLoop(nullptr);
  EXPECT_EQ(music(), nullptr);
  EXPECT_EQ(source->Levels(), (MixerLevels{1.0f, 0.5f, "", false}));
}

TEST(MixerSoundSourceFailure, NamesTheReasonWhenNoDeviceOpens) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string error;
  EXPECT_FALSE(CreateMixerSoundSource(error));
  EXPECT_FALSE(error.empty());
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace sh
