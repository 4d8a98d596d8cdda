#pragma once
#include "platform/audio/SoundSource.h"
#include "platform/host/HostBackend.h"

namespace sh {

// No window, no GL, no audio device: frames of a fixed 1/60 s as fast as the CPU allows,
// sounds counted, nothing drawn.
class HeadlessBackend : public IHostBackend {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  explicit HeadlessBackend(Vec2 screenSize = Vec2(1080, 1920)) : screen_(screenSize) {}

  Vec2 ScreenSize() const override { return screen_; }
  HostEvents PollEvents(Input& input) override {
    input.pixelsPerPoint = density_;
    return {};
  }
  double NextFrameDelta() override { return frameSeconds_; }
  // For tests that play a phone's screen or another display rate.
  void SetDensity(float density) { density_ = density; }
  void SetFrameSeconds(double seconds) { frameSeconds_ = seconds; }
  void Present(const Scene&) override {
    ++presented_;
    shown_ = {static_cast<uint64_t>(presented_), std::chrono::steady_clock::now()};
  }
  ShownFrames Shown() const override { return shown_; }
  bool SaveScreenshot(const std::string& path) override;
  ISoundSource& Sound() override { return sound_; }
  bool HasWindow() const override { return false; }
  long Presented() const { return presented_; }

 private:
  Vec2 screen_;
  float density_ = 1.0f;
  double frameSeconds_ = kFrameSeconds;
  NullSoundSource sound_;
  long presented_ = 0;
  ShownFrames shown_;
};

}  // namespace sh
