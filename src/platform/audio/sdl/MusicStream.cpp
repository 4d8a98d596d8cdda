/*
 * Plays a mono 16-bit clip as an endless run of device-format bytes. Mix asks Read for one block
 * at a time; Read drains the SDL stream and tops it up from the clip only when it runs short.
 */
#include "platform/audio/sdl/MusicStream.h"

#include <algorithm>
#include <cstring>

namespace sh {

MusicStream::MusicStream(AudioClipPtr clip, int rate, int channels) : clip_(std::move(clip)) {
  if (!clip_ || clip_->samples.empty() || clip_->sampleRate <= 0 || rate <= 0 || channels <= 0) return;
  stream_ = SDL_NewAudioStream(AUDIO_S16SYS, 1, clip_->sampleRate, AUDIO_S16SYS, static_cast<Uint8>(channels),
                               rate);
}

MusicStream::~MusicStream() {
  if (stream_) SDL_FreeAudioStream(stream_);
}

void MusicStream::Read(uint8_t* out, int bytes) {
  if (!stream_) {
    std::memset(out, 0, static_cast<size_t>(bytes));
    return;
  }
  const std::vector<int16_t>& samples = clip_->samples;
  // About a twentieth of a second of the clip per feed: the stream holds only what is asked.
  const size_t feed = std::max<size_t>(static_cast<size_t>(clip_->sampleRate) / 20, 1);
  int done = 0;
  while (done < bytes) {
    const int got = SDL_AudioStreamGet(stream_, out + done, bytes - done);
    // On an SDL error the loop ends, and the rest of the block is filled with silence below.
    if (got < 0) break;
    done += got;
    if (done >= bytes) break;
    // A feed stops at the clip's end: with 2205 per feed and 1000 samples left, 1000 go in and
    // next_ wraps to 0.
    const size_t count = std::min(feed, samples.size() - next_);
    if (SDL_AudioStreamPut(stream_, samples.data() + next_, static_cast<int>(count * sizeof(int16_t))) != 0)
      break;
    next_ = (next_ + count) % samples.size();
  }
  if (done < bytes) std::memset(out + done, 0, static_cast<size_t>(bytes - done));
}

void MusicStream::Mix(uint8_t* out, int bytes) {
  if (paused_.load()) return;
  const int volume = static_cast<int>(volume_.load() * SDL_MIX_MAXVOLUME + 0.5f);
  while (bytes > 0) {
    const int n = std::min(bytes, static_cast<int>(sizeof block_));
    Read(block_, n);
    // At volume 0 the block is still read, so a muted loop keeps moving, unlike a paused one.
    if (volume > 0) SDL_MixAudioFormat(out, block_, AUDIO_S16SYS, static_cast<Uint32>(n), volume);
    out += n;
    bytes -= n;
  }
}

}  // namespace sh
