#include "platform/audio/sdl/MixerSoundSource.h"

#include <cstdint>
#include <utility>

namespace sh {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;  // ~23 ms: short enough that a tap is heard with it

// Holds the device's lock for a scope: the callback neither runs meanwhile nor is halfway.
class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

// The mono clip in the device's format, whole frames only, in a buffer of exactly its size
// (a converter's own working buffer is two to eight times larger).
std::vector<uint8_t> Convert(const AudioClip& clip, const SDL_AudioSpec& spec) {
  std::vector<uint8_t> bytes;
  if (clip.samples.empty() || clip.sampleRate <= 0) return bytes;
  SDL_AudioStream* stream =
      SDL_NewAudioStream(AUDIO_S16SYS, 1, clip.sampleRate, spec.format, spec.channels, spec.freq);
  if (!stream) return bytes;
  if (SDL_AudioStreamPut(stream, clip.samples.data(),
                         static_cast<int>(clip.samples.size() * sizeof(int16_t))) == 0 &&
      SDL_AudioStreamFlush(stream) == 0) {
    const int frame = static_cast<int>(sizeof(int16_t)) * spec.channels;
    const int available = SDL_AudioStreamAvailable(stream) / frame * frame;
    if (available > 0) {
      bytes.resize(static_cast<size_t>(available));
      const int got = SDL_AudioStreamGet(stream, bytes.data(), available);
      bytes.resize(got > 0 ? static_cast<size_t>(got / frame * frame) : 0);
    }
  }
  SDL_FreeAudioStream(stream);
  bytes.shrink_to_fit();
  return bytes;
}

}  // namespace

void SDLCALL MixerSoundSource::Fill(void* mixer, Uint8* out, int bytes) {
  static_cast<ChannelMixer*>(mixer)->Mix(out, bytes);
}

MixerSoundSource::~MixerSoundSource() {
  // Closing waits for the audio thread, so nothing plays from the samples freed after it.
  if (device_) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerSoundSource::PlayOneShot(const AudioClipPtr& clip) {
  if (!clip) return;
  ++counts_[clip->name];
  const std::vector<uint8_t>& samples = SamplesFor(clip);
  if (samples.empty()) return;
  DeviceLock lock(device_);
  mixer_.Play(samples.data(), static_cast<int>(samples.size()));
}

void MixerSoundSource::SetEffectsVolume(float volume) {
  levels_.effectsVolume = ClampVolume(volume);
  DeviceLock lock(device_);
  mixer_.SetVolume(levels_.effectsVolume);
}

void MixerSoundSource::SetMusicVolume(float volume) {
  levels_.musicVolume = ClampVolume(volume);
  if (music_) music_->SetVolume(levels_.musicVolume);
}

void MixerSoundSource::PlayMusicLoop(const AudioClipPtr& clip) {
  levels_.music = clip ? clip->name : "";
  std::unique_ptr<MusicStream> music;
  if (clip) {
    music = std::make_unique<MusicStream>(clip, spec_.freq, spec_.channels);
    if (music->Ok()) {
      music->SetVolume(levels_.musicVolume);
      music->SetPaused(levels_.musicPaused);
    } else {
      music.reset();
    }
  }
  {
    DeviceLock lock(device_);
    mixer_.SetMusic(music.get());
    std::swap(music_, music);
  }
  // The loop before, if any, is freed here, where the callback can no longer reach it.
}

void MixerSoundSource::SetMusicPaused(bool paused) {
  levels_.musicPaused = paused;
  if (music_) music_->SetPaused(paused);
}

int MixerSoundSource::PlayingEffects() const {
  DeviceLock lock(device_);
  return mixer_.Playing();
}

int MixerSoundSource::EffectsVolume() const {
  DeviceLock lock(device_);
  return mixer_.Volume();
}

const MusicStream* MixerSoundSource::Music() const {
  DeviceLock lock(device_);
  return mixer_.Music();
}

const std::vector<uint8_t>& MixerSoundSource::SamplesFor(const AudioClipPtr& clip) {
  auto found = cache_.find(clip.get());
  if (found == cache_.end()) found = cache_.emplace(clip.get(), Cached{clip, Convert(*clip, spec_)}).first;
  return found->second.samples;
}

std::unique_ptr<MixerSoundSource> CreateMixerSoundSource(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("audio: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<MixerSoundSource> source(new MixerSoundSource());
  SDL_AudioSpec want{};
  want.freq = kFrequency;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = kBufferFrames;
  want.callback = &MixerSoundSource::Fill;
  want.userdata = &source->mixer_;
  // The rate and the channel count may be the device's own; the samples stay 16-bit.
  source->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &source->spec_,
                                        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (source->device_ == 0) {
    error = std::string("audio: ") + SDL_GetError();
    return nullptr;  // the source's destructor quits the subsystem again
  }
  SDL_PauseAudioDevice(source->device_, 0);
  error.clear();
  return source;
}

}  // namespace sh
