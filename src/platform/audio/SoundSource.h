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

// Plays one-shot clips that overlap: a new one never cuts another short.
class ISoundSource {
 public:
  virtual ~ISoundSource() = default;
  // Starts playing `clip` once; a null clip is ignored.
  virtual void PlayOneShot(const AudioClipPtr& clip) = 0;
  // How many times each clip (by name) was started this run.
  virtual const std::map<std::string, int>& PlayCounts() const = 0;
};

// Plays nothing and only counts: the headless host's source.
class NullSoundSource : public ISoundSource {
 public:
  void PlayOneShot(const AudioClipPtr& clip) override {
    if (clip) ++counts_[clip->name];
  }
  const std::map<std::string, int>& PlayCounts() const override { return counts_; }

 private:
  std::map<std::string, int> counts_;
};

}  // namespace sh
