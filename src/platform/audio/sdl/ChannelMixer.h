#pragma once
#include <cstdint>
#include <vector>

namespace sh {

class MusicStream;

// What the sound device plays: the music loop with a fixed number of effect channels added
// over it, every effect at the one effects volume. Samples are in the device's format
// (16-bit signed, native order); each addition clips the way SDL_MixAudioFormat does.
//
// Not thread-safe by itself: the sound source runs Mix() in the device's callback, which SDL
// calls with the device locked, and changes everything else only while it holds that lock.
class ChannelMixer {
 public:
  explicit ChannelMixer(int channels);

  // Starts `bytes` of `samples` once on the first free channel. When every channel is busy,
  // the effect that was started longest ago gives way to it. The samples are not copied and
  // must stay alive while they play. Returns the channel, or -1 if there is none.
  int Play(const uint8_t* samples, int bytes);
  // Halts every effect; the music stays.
  void StopEffects();
  int Playing() const;
  int Channels() const { return static_cast<int>(channels_.size()); }

  // The effects volume, 0 to 1 (clamped), kept as SDL's 0..SDL_MIX_MAXVOLUME.
  void SetVolume(float volume);
  int Volume() const { return volume_; }

  // The loop played under the effects (not owned), or null for none.
  void SetMusic(MusicStream* music) { music_ = music; }
  MusicStream* Music() const { return music_; }

  // Fills `out` with `bytes` of sound: silence, the music, then each playing effect in
  // channel order. An effect that ends within the buffer frees its channel.
  void Mix(uint8_t* out, int bytes);

 private:
  struct Channel {
    const uint8_t* next = nullptr;  // the next sample to play
    int left = 0;                   // bytes still to play; 0 when free
    uint64_t started = 0;           // the serial of the effect started here
  };
  std::vector<Channel> channels_;
  uint64_t serial_ = 0;
  int volume_;
  MusicStream* music_ = nullptr;
};

}  // namespace sh
