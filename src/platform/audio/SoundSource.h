#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sh {

// A short mono sound, 16-bit samples.
struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<int16_t> samples;
  double Seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// What the mixer is set to: the two volumes (0 silent, 1 full) and the music loop.
struct MixerLevels {
  float effectsVolume = 1.0f;
  float musicVolume = 1.0f;
  std::string music;  // the name of the loop playing, empty for none
  bool musicPaused = false;
  bool operator==(const MixerLevels&) const = default;
};

// Clamps a volume into [0, 1]; anything that is not a number is silence.
inline float ClampVolume(float volume) { return volume >= 0.0f ? (volume <= 1.0f ? volume : 1.0f) : 0.0f; }

// Plays one-shot clips that overlap (a new one never cuts another short) and one music loop
// beside them, each with its own volume.
class ISoundSource {
 public:
  virtual ~ISoundSource() = default;
  // Starts playing `clip` once; a null clip is ignored.
  virtual void PlayOneShot(const AudioClipPtr& clip) = 0;
  // How many times each clip (by name) was started this run.
  virtual const std::map<std::string, int>& PlayCounts() const = 0;
  // The volume of every effect, playing or to come; takes effect at once.
  virtual void SetEffectsVolume(float volume) = 0;
  // The volume of the music loop; takes effect at once.
  virtual void SetMusicVolume(float volume) = 0;
  // Loops `clip` without end in place of the loop before it; null stops the music. A paused
  // source keeps the new loop paused.
  virtual void PlayMusicLoop(const AudioClipPtr& clip) = 0;
  // Holds the music where it is, or lets it go on from there.
  virtual void SetMusicPaused(bool paused) = 0;
  virtual MixerLevels Levels() const = 0;
};

// Plays nothing and only counts and keeps the levels: the headless host's source.
class NullSoundSource : public ISoundSource {
 public:
  void PlayOneShot(const AudioClipPtr& clip) override {
    if (clip) ++counts_[clip->name];
  }
  const std::map<std::string, int>& PlayCounts() const override { return counts_; }
  void SetEffectsVolume(float volume) override { levels_.effectsVolume = ClampVolume(volume); }
  void SetMusicVolume(float volume) override { levels_.musicVolume = ClampVolume(volume); }
  void PlayMusicLoop(const AudioClipPtr& clip) override { levels_.music = clip ? clip->name : ""; }
  void SetMusicPaused(bool paused) override { levels_.musicPaused = paused; }
  MixerLevels Levels() const override { return levels_; }

 private:
  std::map<std::string, int> counts_;
  MixerLevels levels_;
};

}  // namespace sh
