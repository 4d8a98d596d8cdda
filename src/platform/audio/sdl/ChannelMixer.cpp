/*
 * Mixes one-shot effects over a music loop, one device buffer at a time. Play gives a channel a
 * pointer and a byte count, and Mix advances both with each buffer. A count of 0 marks the channel
 * free for the next Play.
 */
#include "platform/audio/sdl/ChannelMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/SoundSource.h"
#include "platform/audio/sdl/MusicStream.h"

namespace sh {

ChannelMixer::ChannelMixer(int channels)
    : channels_(static_cast<size_t>(std::max(channels, 0))), volume_(SDL_MIX_MAXVOLUME) {}

int ChannelMixer::Play(const uint8_t* samples, int bytes) {
  if (!samples || bytes <= 0 || channels_.empty()) return -1;
  auto channel =
      std::find_if(channels_.begin(), channels_.end(), [](const Channel& c) { return c.left == 0; });
  // The serial grows with each start, so the smallest one belongs to the oldest effect.
  if (channel == channels_.end())
    channel = std::min_element(channels_.begin(), channels_.end(),
                               [](const Channel& a, const Channel& b) { return a.started < b.started; });
  *channel = Channel{samples, bytes, ++serial_};
  return static_cast<int>(channel - channels_.begin());
}

void ChannelMixer::StopEffects() {
  for (Channel& channel : channels_) channel = Channel{};
}

int ChannelMixer::Playing() const {
  return static_cast<int>(
      std::count_if(channels_.begin(), channels_.end(), [](const Channel& c) { return c.left > 0; }));
}

void ChannelMixer::SetVolume(float volume) {
  // Adding 0.5 rounds to nearest: 0.7 gives 89.6 and is kept as 90, not 89.
  volume_ = static_cast<int>(ClampVolume(volume) * SDL_MIX_MAXVOLUME + 0.5f);
}

void ChannelMixer::Mix(uint8_t* out, int bytes) {
  if (bytes <= 0) return;
  // Mixing adds to what the buffer holds, so it must start as silence.
  std::memset(out, 0, static_cast<size_t>(bytes));
  if (music_) music_->Mix(out, bytes);
  for (Channel& channel : channels_) {
    if (channel.left == 0) continue;
    // With 1000 bytes left and a 4096-byte buffer, only the first 1000 are touched.
    const int n = std::min(channel.left, bytes);
    SDL_MixAudioFormat(out, channel.next, AUDIO_S16SYS, static_cast<Uint32>(n), volume_);
    channel.next += n;
    channel.left -= n;
    if (channel.left == 0) channel.next = nullptr;
  }
}

}  // namespace sh
