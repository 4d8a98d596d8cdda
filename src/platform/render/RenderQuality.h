#pragma once
// How much the renderer spends on a frame: multisampling, shadow map, shadow filtering and
// the resolution of the 3D view. The UI is always drawn at the screen's full resolution.
#include <optional>
#include <string>
#include <string_view>

namespace sh {

enum class QualityLevel { Low, Medium, High, Auto };

// "low", "medium", "high" or "auto"; nullopt for anything else.
std::optional<QualityLevel> ParseQualityLevel(std::string_view text);
const char* QualityLevelName(QualityLevel level);

struct QualitySettings {
  int msaaSamples = 0;
  int shadowMapSize = 2048;  // 0: no shadows
  int shadowTaps = 1;        // hardware-filtered lookups per pixel: 1 or 4
  // The 3D view's resolution as a fraction of the screen's, each way; equal for a fixed one.
  float minScale = 1.0f;
  float maxScale = 1.0f;
  // The shadow map shrinks with the 3D view (to the power of two above its longer side,
  // at most shadowMapSize): a map much finer than the pixels it shades is paid for unseen.
  bool shadowFollowsView = false;
  bool operator==(const QualitySettings&) const = default;
};

// What a level costs. `softwareRenderer` (llvmpipe, SwiftShader: every pixel is paid on the
// CPU) decides what Auto starts with; the fixed levels are the same everywhere.
QualitySettings SettingsFor(QualityLevel level, bool softwareRenderer);

// True for the GL_RENDERER strings of rasterisers that run on the CPU.
bool IsSoftwareRenderer(std::string_view glRenderer);

// Holds the frame budget by scaling the 3D view's resolution between the settings' bounds:
// fed with the wall time of each frame's drawing, it steps down when frames run over the
// budget and back up, more slowly, when they have room to spare. Steps come in 1/32 so the
// offscreen target is not reallocated for noise.
class ResolutionScaler {
 public:
  static constexpr int kWindow = 8;  // frames averaged before a step

  ResolutionScaler() = default;
  // Starts at the largest scale, or at the smallest with `startAtMinimum` (where frames are
  // known to be dear: the first ones then cost no full-size targets it would soon give up).
  ResolutionScaler(float minScale, float maxScale, double budgetSeconds, bool startAtMinimum = false);
  void AddFrame(double seconds);
  // For a loop the display paces (a page's animation frames, where the drawing happens in
  // the browser's own process and a frame's cost cannot be timed): fed with the interval
  // between frames, it steps down while frames are missed, and while the display's rate
  // holds it tries a step up now and then; a step up that makes frames miss is not tried
  // again for a while, so the scale settles at the largest one that holds the rate.
  void AddInterval(double seconds);
  float Scale() const { return scale_; }
  // Windows in a row that ran over budget at the smallest scale: a reason to give up more.
  int WindowsOverAtMinimum() const { return overAtMinimum_; }

 private:
  float min_ = 1.0f, max_ = 1.0f, scale_ = 1.0f;
  double budget_ = 1.0 / 60.0;
  double sum_ = 0.0;
  int count_ = 0;
  int overAtMinimum_ = 0;
  // The paced loop's state, counted in windows of kWindow intervals.
  long windows_ = 0, climbedAt_ = -100, ceilingSetAt_ = -1000;
  int held_ = 0;
  float ceiling_ = 1.0f;
};

}  // namespace sh
