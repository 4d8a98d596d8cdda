#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/audio/SoundSynth.h"
#include "platform/audio/sdl/MixerSoundSource.h"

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

TEST(MixerSoundSourceFailure, NamesTheReasonWhenNoDeviceOpens) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string error;
  EXPECT_FALSE(CreateMixerSoundSource(error));
  EXPECT_FALSE(error.empty());
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace sh
