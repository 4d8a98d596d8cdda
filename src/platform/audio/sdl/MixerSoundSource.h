#pragma once
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/SoundSource.h"
#include "platform/audio/sdl/ChannelMixer.h"
#include "platform/audio/sdl/MusicStream.h"

namespace sh {

// The game's sound on SDL's own audio device (44100 Hz, 16-bit, stereo asked; the device may
// give another rate or channel count, and the clips are converted to it): a callback mixes
// the music loop and the effects' channels on SDL's audio thread. Every change to what plays
// (an effect started, the effects volume, the loop swapped) is made with the device locked,
// so the callback never sees one half done; the loop's own volume and pause are atomic.
class MixerSoundSource final : public ISoundSource {
 public:
  // Effects overlap on this many channels; the music plays beside them, so an effect never
  // takes it over.
  static constexpr int kEffectChannels = 15;

  ~MixerSoundSource() override;
  MixerSoundSource(const MixerSoundSource&) = delete;
  MixerSoundSource& operator=(const MixerSoundSource&) = delete;

  void PlayOneShot(const AudioClipPtr& clip) override;
  const std::map<std::string, int>& PlayCounts() const override { return counts_; }
  void SetEffectsVolume(float volume) override;
  void SetMusicVolume(float volume) override;
  void PlayMusicLoop(const AudioClipPtr& clip) override;
  void SetMusicPaused(bool paused) override;
  MixerLevels Levels() const override { return levels_; }

  // What the device is set to, read under its lock.
  int PlayingEffects() const;
  int EffectsVolume() const;  // 0..SDL_MIX_MAXVOLUME
  const MusicStream* Music() const;
  const SDL_AudioSpec& Spec() const { return spec_; }

 private:
  friend std::unique_ptr<MixerSoundSource> CreateMixerSoundSource(std::string& error);
  MixerSoundSource() = default;
  static void SDLCALL Fill(void* mixer, Uint8* out, int bytes);
  const std::vector<uint8_t>& SamplesFor(const AudioClipPtr& clip);

  // The clip is kept alive beside its samples, so its address cannot be reused by another.
  struct Cached {
    AudioClipPtr clip;
    std::vector<uint8_t> samples;  // in the device's format
  };

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  ChannelMixer mixer_{kEffectChannels};
  std::unique_ptr<MusicStream> music_;
  std::unordered_map<const AudioClip*, Cached> cache_;
  std::map<std::string, int> counts_;
  MixerLevels levels_;
};

// Opens the default audio device and starts it. On failure returns null and says why in
// `error`, so the host can fall back to NullSoundSource. Works under SDL_AUDIODRIVER=dummy.
std::unique_ptr<MixerSoundSource> CreateMixerSoundSource(std::string& error);

}  // namespace sh
