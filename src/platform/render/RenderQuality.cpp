#include "platform/render/RenderQuality.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

namespace sh {

namespace {

constexpr std::array<std::pair<QualityLevel, const char*>, 4> kNames{{
    {QualityLevel::Low, "low"},
    {QualityLevel::Medium, "medium"},
    {QualityLevel::High, "high"},
    {QualityLevel::Auto, "auto"},
}};

constexpr float kStep = 1.0f / 32.0f;

}  // namespace

std::optional<QualityLevel> ParseQualityLevel(std::string_view text) {
  for (const auto& [level, name] : kNames)
    if (text == name) return level;
  return std::nullopt;
}

const char* QualityLevelName(QualityLevel level) {
  for (const auto& [l, name] : kNames)
    if (l == level) return name;
  return "auto";
}

QualitySettings SettingsFor(QualityLevel level, bool softwareRenderer) {
  switch (level) {
    case QualityLevel::Low:
      return {.msaaSamples = 0,
              .shadowMapSize = 1024,
              .shadowTaps = 1,
              .minScale = 0.5f,
              .maxScale = 1.0f,
              .shadowFollowsView = true};
    case QualityLevel::Medium:
      return {.msaaSamples = 2, .shadowMapSize = 2048, .shadowTaps = 1, .minScale = 0.75f, .maxScale = 1.0f};
    case QualityLevel::High:
      return {.msaaSamples = 4, .shadowMapSize = 2048, .shadowTaps = 4, .minScale = 1.0f, .maxScale = 1.0f};
    case QualityLevel::Auto:
      break;
  }
  // A GPU starts at the best look and gives up resolution first when it cannot keep up.
  if (softwareRenderer) return SettingsFor(QualityLevel::Low, true);
  QualitySettings s = SettingsFor(QualityLevel::High, false);
  // High fixes both bounds at 1, which leaves nothing to scale. 0.7 each way lets the pixel count
  // fall to about half.
  s.minScale = 0.7f;
  return s;
}

bool IsSoftwareRenderer(std::string_view glRenderer) {
  std::string lower(glRenderer);
  // Taken as unsigned char because tolower is undefined for negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* name :
       {"llvmpipe", "softpipe", "swiftshader", "software rasterizer", "swrast", "microsoft basic render"})
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

ResolutionScaler::ResolutionScaler(float minScale, float maxScale, double budgetSeconds, bool startAtMinimum)
    : min_(std::clamp(std::min(minScale, maxScale), 0.25f, 1.0f)),
      max_(std::clamp(std::max(minScale, maxScale), 0.25f, 1.0f)),
      scale_(startAtMinimum ? min_ : max_),
      budget_(budgetSeconds > 0.0 && std::isfinite(budgetSeconds) ? budgetSeconds : 1.0 / 60.0),
      ceiling_(max_) {}

void ResolutionScaler::AddFrame(double seconds) {
  // A frame that took no time or forever (a stall in the debugger, a suspended laptop) says
  // nothing about the drawing.
  if (!(seconds > 0.0) || seconds > 2.0) return;
  sum_ += seconds;
  if (++count_ < kWindow) return;
  const double average = sum_ / count_;
  sum_ = 0.0;
  count_ = 0;
  float next = scale_;
  if (average > budget_ * 1.05) {
    // Drawing cost follows the pixel count, the square of the scale.
    next = scale_ * static_cast<float>(std::sqrt(std::max(budget_ / average, 0.5)));
    // Rounded down so that a step always gains something. At scale 1, 20 ms against 16.7 ms gives
    // 0.913, which becomes 29/32.
    next = std::floor(next / kStep) * kStep;
  } else if (average < budget_ * 0.7) {
    // One step up: 29/32 becomes 30/32. Between 0.7 and 1.05 of the budget the scale holds, so it
    // does not swing to and fro.
    next = std::ceil((scale_ + kStep * 0.5f) / kStep) * kStep;
  }
  next = std::clamp(next, min_, max_);
  // Reads the scale before it is replaced, so the window that first brings it down to the minimum
  // does not count.
  overAtMinimum_ = average > budget_ * 1.05 && scale_ <= min_ ? overAtMinimum_ + 1 : 0;
  scale_ = next;
}

void ResolutionScaler::AddInterval(double seconds) {
  // Windows of the display's rate held before a step up is tried, and how long a step up
  // that failed keeps the scale below it.
  constexpr int kHoldBeforeClimb = 6;
  constexpr long kCeilingWindows = 120;
  if (!(seconds > 0.0) || seconds > 2.0) return;
  sum_ += seconds;
  if (++count_ < kWindow) return;
  const double average = sum_ / count_;
  sum_ = 0.0;
  count_ = 0;
  ++windows_;
  if (windows_ - ceilingSetAt_ > kCeilingWindows) ceiling_ = max_;
  float next = scale_;
  // Paced frames come at the display's interval or at a multiple of it: a fifth over it on
  // average means frames were missed.
  if (average > budget_ * 1.2) {
    held_ = 0;
    if (windows_ - climbedAt_ <= 2) {
      // The last step up did it: back to the scale below, which held.
      next = ceiling_ = std::max(min_, scale_ - kStep);
      ceilingSetAt_ = windows_;
      climbedAt_ = -100;
    } else {
      next = scale_ * static_cast<float>(std::sqrt(std::max(budget_ / average, 0.5)));
      next = std::floor(next / kStep) * kStep;
    }
  } else if (average <= budget_ * 1.08) {
    if (++held_ >= kHoldBeforeClimb && scale_ + kStep <= ceiling_ + 1e-6f) {
      next = std::ceil((scale_ + kStep * 0.5f) / kStep) * kStep;
      climbedAt_ = windows_;
      held_ = 0;
    }
  } else {
    held_ = 0;
  }
  next = std::clamp(next, min_, max_);
  overAtMinimum_ = average > budget_ * 1.2 && scale_ <= min_ ? overAtMinimum_ + 1 : 0;
  scale_ = next;
}

}  // namespace sh
