#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

  std::unique_ptr<ISoundSource> source;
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
  const auto music = [] { return static_cast<const MusicStream*>(Mix_GetMusicHookData()); };
  source->SetMusicVolume(0.5f);
  source->SetEffectsVolume(0.25f);
  source->PlayMusicLoop(SynthesizeMusicLoop());
  ASSERT_NE(music(), nullptr);
  EXPECT_EQ(music()->Clip(), SynthesizeMusicLoop());
  EXPECT_EQ(music()->Volume(), 0.5f);
  for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel)
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 4);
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
  EXPECT_EQ(Mix_Volume(1, -1), MIX_MAX_VOLUME);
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
