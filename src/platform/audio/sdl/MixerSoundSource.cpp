#include "platform/audio/sdl/MixerSoundSource.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace sh {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkSize = 1024;  // ~23 ms: short enough that a tap is heard with it
constexpr int kMixChannels = 16;
// Channel 0 is kept for the music loop, so an effect never takes it over.
constexpr int kMusicChannel = 0;
constexpr int kFirstEffectChannel = 1;

int MixerVolume(float volume) { return static_cast<int>(ClampVolume(volume) * MIX_MAX_VOLUME + 0.5f); }

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A clip as an in-memory WAV file, so SDL_mixer converts it to whatever the device opened with.
std::vector<uint8_t> ToWav(const AudioClip& clip) {
  const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * sizeof(int16_t));
  const uint32_t rate = static_cast<uint32_t>(clip.sampleRate);
  std::vector<uint8_t> wav;
  wav.reserve(44 + dataBytes);
  const auto tag = [&](const char* fourCc) { wav.insert(wav.end(), fourCc, fourCc + 4); };
  tag("RIFF");
  PutLe(wav, 36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  PutLe(wav, 16, 4);
  PutLe(wav, 1, 2);  // PCM
  PutLe(wav, 1, 2);  // mono
  PutLe(wav, rate, 4);
  PutLe(wav, rate * 2, 4);
  PutLe(wav, 2, 2);
  PutLe(wav, 16, 2);
  tag("data");
  PutLe(wav, dataBytes, 4);
  for (const int16_t s : clip.samples) PutLe(wav, static_cast<uint16_t>(s), 2);
  return wav;
}

struct ChunkFree {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;

ChunkPtr LoadChunk(const AudioClip& clip) {
  if (clip.samples.empty() || clip.sampleRate <= 0) return nullptr;
  const std::vector<uint8_t> wav = ToWav(clip);
  SDL_RWops* stream = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  return stream ? ChunkPtr(Mix_LoadWAV_RW(stream, 1)) : nullptr;
}

class MixerSoundSource final : public ISoundSource {
 public:
  MixerSoundSource() : startedAt_(static_cast<size_t>(Mix_AllocateChannels(kMixChannels)), 0) {
    Mix_ReserveChannels(kFirstEffectChannel);
    ApplyVolumes();
  }

  ~MixerSoundSource() override {
    Mix_HaltChannel(-1);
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
    ApplyVolumes();
  }

  void PlayMusicLoop(const AudioClipPtr& clip) override {
    Mix_HaltChannel(kMusicChannel);
    levels_.music = clip ? clip->name : "";
    if (!clip) return;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk || Mix_PlayChannel(kMusicChannel, chunk, -1) < 0) return;
    if (levels_.musicPaused) Mix_Pause(kMusicChannel);
  }

  void SetMusicPaused(bool paused) override {
    levels_.musicPaused = paused;
    if (paused)
      Mix_Pause(kMusicChannel);
    else
      Mix_Resume(kMusicChannel);
  }

  MixerLevels Levels() const override { return levels_; }

 private:
  void ApplyVolumes() const {
    const int channels = static_cast<int>(startedAt_.size());
    if (channels > kMusicChannel) Mix_Volume(kMusicChannel, MixerVolume(levels_.musicVolume));
    for (int channel = kFirstEffectChannel; channel < channels; ++channel)
      Mix_Volume(channel, MixerVolume(levels_.effectsVolume));
  }

  // The clip is kept alive beside its chunk, so its address cannot be reused by another.
  struct Cached {
    AudioClipPtr clip;
    ChunkPtr chunk;
  };

  Mix_Chunk* ChunkFor(const AudioClipPtr& clip) {
    auto found = chunks_.find(clip.get());
    if (found == chunks_.end()) found = chunks_.emplace(clip.get(), Cached{clip, LoadChunk(*clip)}).first;
    return found->second.chunk.get();
  }

  // A free channel if there is one; otherwise the effect that has played longest gives way.
  // The music's channel is reserved, so the free-channel search never hands it out.
  void Play(Mix_Chunk& chunk) {
    int channel = Mix_PlayChannel(-1, &chunk, 0);
    if (channel < 0 && startedAt_.size() > kFirstEffectChannel) {
      const auto oldest = std::min_element(startedAt_.begin() + kFirstEffectChannel, startedAt_.end());
      channel = static_cast<int>(oldest - startedAt_.begin());
      Mix_HaltChannel(channel);
      channel = Mix_PlayChannel(channel, &chunk, 0);
    }
    if (channel >= 0 && static_cast<size_t>(channel) < startedAt_.size()) startedAt_[channel] = ++playSerial_;
  }

  std::unordered_map<const AudioClip*, Cached> chunks_;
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
