#include "platform/audio/sdl/MixerSoundSource.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/sdl/MusicStream.h"

namespace sh {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkSize = 1024;  // ~23 ms: short enough that a tap is heard with it
// Effects overlap on this many channels; the music plays beside them, through the mixer's
// music hook, so an effect never takes it over.
constexpr int kEffectChannels = 15;

int MixerVolume(float volume) { return static_cast<int>(ClampVolume(volume) * MIX_MAX_VOLUME + 0.5f); }

struct ChunkFree {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;

// The clip in the device's format, in a buffer of exactly its size (SDL_mixer's own loader
// keeps the converter's working buffer, two to eight times larger).
ChunkPtr LoadChunk(const AudioClip& clip, int rate, int channels) {
  if (clip.samples.empty() || clip.sampleRate <= 0) return nullptr;
  SDL_AudioStream* stream =
      SDL_NewAudioStream(AUDIO_S16SYS, 1, clip.sampleRate, AUDIO_S16SYS, static_cast<Uint8>(channels), rate);
  if (!stream) return nullptr;
  Uint8* bytes = nullptr;
  int length = 0;
  if (SDL_AudioStreamPut(stream, clip.samples.data(),
                         static_cast<int>(clip.samples.size() * sizeof(int16_t))) == 0 &&
      SDL_AudioStreamFlush(stream) == 0) {
    length = SDL_AudioStreamAvailable(stream);
    bytes = length > 0 ? static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(length))) : nullptr;
    if (bytes) length = SDL_AudioStreamGet(stream, bytes, length);
  }
  SDL_FreeAudioStream(stream);
  Mix_Chunk* chunk = bytes && length > 0 ? Mix_QuickLoad_RAW(bytes, static_cast<Uint32>(length)) : nullptr;
  if (!chunk) {
    SDL_free(bytes);
    return nullptr;
  }
  chunk->allocated = 1;  // Mix_FreeChunk frees the samples with the chunk
  return ChunkPtr(chunk);
}

void SDLCALL MixMusic(void* music, Uint8* stream, int bytes) {
  static_cast<MusicStream*>(music)->Mix(stream, bytes);
}

class MixerSoundSource final : public ISoundSource {
 public:
  MixerSoundSource() : startedAt_(static_cast<size_t>(Mix_AllocateChannels(kEffectChannels)), 0) {
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate_, &format, &channels_) == 0) {
      rate_ = kFrequency;
      channels_ = kChannels;
    }
    ApplyVolumes();
  }

  ~MixerSoundSource() override {
    Mix_HaltChannel(-1);
    Mix_HookMusic(nullptr, nullptr);
    music_.reset();
    chunks_.clear();  // before the device closes
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void PlayOneShot(const AudioClipPtr& clip) override {
    if (!clip) return;
    ++counts_[clip->name];
    if (Mix_Chunk* chunk = ChunkFor(clip)) Play(*chunk);
  }

  const std::map<std::string, int>& PlayCounts() const override { return counts_; }

  void SetEffectsVolume(float volume) override {
    levels_.effectsVolume = ClampVolume(volume);
    ApplyVolumes();
  }

  void SetMusicVolume(float volume) override {
    levels_.musicVolume = ClampVolume(volume);
    if (music_) music_->SetVolume(levels_.musicVolume);
  }

  void PlayMusicLoop(const AudioClipPtr& clip) override {
    // Once the hook is taken away the audio thread is done with the old stream.
    Mix_HookMusic(nullptr, nullptr);
    music_.reset();
    levels_.music = clip ? clip->name : "";
    if (!clip) return;
    auto music = std::make_unique<MusicStream>(clip, rate_, channels_);
    if (!music->Ok()) return;
    music->SetVolume(levels_.musicVolume);
    music->SetPaused(levels_.musicPaused);
    music_ = std::move(music);
    Mix_HookMusic(&MixMusic, music_.get());
  }

  void SetMusicPaused(bool paused) override {
    levels_.musicPaused = paused;
    if (music_) music_->SetPaused(paused);
  }

  MixerLevels Levels() const override { return levels_; }

 private:
  void ApplyVolumes() const {
    for (int channel = 0; channel < static_cast<int>(startedAt_.size()); ++channel)
      Mix_Volume(channel, MixerVolume(levels_.effectsVolume));
  }

  // The clip is kept alive beside its chunk, so its address cannot be reused by another.
  struct Cached {
    AudioClipPtr clip;
    ChunkPtr chunk;
  };

  Mix_Chunk* ChunkFor(const AudioClipPtr& clip) {
    auto found = chunks_.find(clip.get());
    if (found == chunks_.end())
      found = chunks_.emplace(clip.get(), Cached{clip, LoadChunk(*clip, rate_, channels_)}).first;
    return found->second.chunk.get();
  }

  // A free channel if there is one; otherwise the effect that has played longest gives way.
  void Play(Mix_Chunk& chunk) {
    int channel = Mix_PlayChannel(-1, &chunk, 0);
    if (channel < 0 && !startedAt_.empty()) {
      const auto oldest = std::min_element(startedAt_.begin(), startedAt_.end());
      channel = static_cast<int>(oldest - startedAt_.begin());
      Mix_HaltChannel(channel);
      channel = Mix_PlayChannel(channel, &chunk, 0);
    }
    if (channel >= 0 && static_cast<size_t>(channel) < startedAt_.size()) startedAt_[channel] = ++playSerial_;
  }

  int rate_ = kFrequency, channels_ = kChannels;
  std::unordered_map<const AudioClip*, Cached> chunks_;
  std::unique_ptr<MusicStream> music_;
  std::vector<uint64_t> startedAt_;  // per channel: the serial of the effect started on it
  uint64_t playSerial_ = 0;
  std::map<std::string, int> counts_;
  MixerLevels levels_;
};

}  // namespace

std::unique_ptr<ISoundSource> CreateMixerSoundSource(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("audio: ") + SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kChunkSize) != 0) {
    error = std::string("audio: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  error.clear();
  return std::make_unique<MixerSoundSource>();
}

}  // namespace sh
