#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "platform/audio/SoundSource.h"

namespace sh {

// The music loop converted to the device's format as it plays, a block at a time, instead of
// held whole in the device's format (the workshop's 13-second loop took 4.7 MB that way, as
// SDL's converter keeps its working buffer). The clip is fed round and round through one SDL
// audio stream, so the loop's end runs into its start with the converter's filter unbroken.
// Mix() runs on the audio thread; the volume and the pause may be set from any thread.
class MusicStream {
 public:
  // `rate` and `channels` are the device's; its samples are 16-bit signed, native order.
  MusicStream(AudioClipPtr clip, int rate, int channels);
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  bool Ok() const { return stream_ != nullptr; }
  const AudioClipPtr& Clip() const { return clip_; }

  // Adds `bytes` of the loop into `out` at the volume (0..1), the way a mixer channel adds a
  // chunk; a paused stream adds nothing and holds its place.
  void Mix(uint8_t* out, int bytes);
  // Writes the next `bytes` of the loop at full volume, whether paused or not.
  void Read(uint8_t* out, int bytes);

  void SetVolume(float volume) { volume_.store(ClampVolume(volume)); }
  float Volume() const { return volume_.load(); }
  void SetPaused(bool paused) { paused_.store(paused); }
  bool Paused() const { return paused_.load(); }

 private:
  AudioClipPtr clip_;
  SDL_AudioStream* stream_ = nullptr;
  size_t next_ = 0;  // the clip's next sample to feed in
  std::atomic<float> volume_{1.0f};
  std::atomic<bool> paused_{false};
  uint8_t block_[4096];
};

}  // namespace sh
