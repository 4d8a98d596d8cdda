#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/render/RenderQuality.h"

namespace sh {
namespace {

TEST(RenderQuality, NamesRoundTripAndNothingElseParses) {
  for (const QualityLevel level :
       {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High, QualityLevel::Auto})
    EXPECT_EQ(ParseQualityLevel(QualityLevelName(level)), level);
  // Parsing is exact: capitals, a trailing space and a number are all refused.
  for (const char* bad : {"", "LOW", "ultra", "high ", "0"})
    EXPECT_EQ(ParseQualityLevel(bad), std::nullopt) << bad;
}

TEST(RenderQuality, AutoStartsLowOnASoftwareRendererAndHighOnAGpu) {
  EXPECT_EQ(SettingsFor(QualityLevel::Auto, true), SettingsFor(QualityLevel::Low, true));
  const QualitySettings gpu = SettingsFor(QualityLevel::Auto, false);
  // Only the sample count is compared, because Auto's lower minScale already sets it apart from a
  // forced High.
  EXPECT_EQ(gpu.msaaSamples, SettingsFor(QualityLevel::High, false).msaaSamples);
  EXPECT_LT(gpu.minScale, 1.0f) << "a GPU that cannot keep up may still scale down";
  // A forced level is the same on every driver, and the levels are ordered.
  for (const QualityLevel level : {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High})
    EXPECT_EQ(SettingsFor(level, true), SettingsFor(level, false));
  const QualitySettings low = SettingsFor(QualityLevel::Low, false),
                        high = SettingsFor(QualityLevel::High, false);
  EXPECT_LT(low.msaaSamples, high.msaaSamples);
  EXPECT_LT(low.shadowMapSize, high.shadowMapSize);
  EXPECT_LT(low.minScale, high.minScale);
  EXPECT_EQ(high.minScale, 1.0f);
}

TEST(RenderQuality, SoftwareRenderersAreKnownByName) {
  const std::pair<const char*, bool> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},          {"softpipe", true},  {"Google SwiftShader", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false}, {"Mali-G76", false}, {"", false},
  };
  for (const auto& [name, software] : cases) EXPECT_EQ(IsSoftwareRenderer(name), software) << name;
}

TEST(ResolutionScaler, StepsDownToHoldTheBudgetAndBackUpWhenThereIsRoom) {
  constexpr double kBudget = 1.0 / 60.0;
  ResolutionScaler scaler(0.5f, 1.0f, kBudget);
  EXPECT_EQ(scaler.Scale(), 1.0f);
  // Feeds whole windows of equal frames, so no half-filled window carries over into the next run.
  auto run = [&](double seconds, int windows) {
    for (int i = 0; i < windows * ResolutionScaler::kWindow; ++i) scaler.AddFrame(seconds);
  };
  run(kBudget * 0.5, 2);
  EXPECT_EQ(scaler.Scale(), 1.0f) << "never above the maximum";
  // Cost follows the number of pixels, the square of the scale. At 1.5 times the budget the scale
  // should fall to about sqrt(1 / 1.5) = 0.82; dividing by 1.5 directly would give 0.67 and miss
  // the lower bound of 0.7.
  run(kBudget * 1.5, 1);
  const float down = scaler.Scale();
  EXPECT_LT(down, 0.9f);
  EXPECT_GT(down, 0.7f) << "one step follows the pixel count, not the frame time";
  // Ten windows are more than the descent needs, so the later ones are spent over budget at the
  // minimum and get counted.
  run(kBudget * 4.0, 10);
  EXPECT_EQ(scaler.Scale(), 0.5f) << "never below the minimum";
  EXPECT_GE(scaler.WindowsOverAtMinimum(), 3);
  // Frames with room to spare bring it back a small step at a time.
  run(kBudget * 0.5, 1);
  EXPECT_EQ(scaler.WindowsOverAtMinimum(), 0);
  EXPECT_GT(scaler.Scale(), 0.5f);
  EXPECT_LT(scaler.Scale(), 0.6f);
  // In the band between, it holds.
  const float held = scaler.Scale();
  // At 0.9 of the budget a frame is neither over it nor has enough room to step up, which prevents
  // swinging between two scales.
  run(kBudget * 0.9, 3);
  EXPECT_EQ(scaler.Scale(), held);

  // One that starts at the bottom climbs out of it when the frames allow.
  ResolutionScaler low(0.5f, 1.0f, kBudget, true);
  EXPECT_EQ(low.Scale(), 0.5f);
  for (int i = 0; i < 40 * ResolutionScaler::kWindow; ++i) low.AddFrame(kBudget * 0.5);
  EXPECT_EQ(low.Scale(), 1.0f);
}

// A page's frames come at the display's interval, or at two or three of them when the
// drawing (in the browser's own process) does not fit: the scale settles at the largest that
// holds the rate, and stays there rather than climbing into missed frames again and again.
TEST(ResolutionScaler, APacedLoopSettlesWhereTheDisplayRateHolds) {
  constexpr double kBudget = 1.0 / 60.0;
  constexpr float kHolds = 0.7f;  // the largest scale whose frames fit one interval
  const auto interval = [&](float scale) {
    const double cost = kBudget * (scale / kHolds) * (scale / kHolds) * 0.98;
    return kBudget * std::max(1.0, std::ceil(cost / kBudget));
  };
  for (const bool startLow : {false, true}) {
    ResolutionScaler scaler(0.5f, 1.0f, kBudget, startLow);
    int missed = 0, frames = 0;
    for (int i = 0; i < 3000 * ResolutionScaler::kWindow; ++i) {
      const double seconds = interval(scaler.Scale());
      scaler.AddInterval(seconds);
      if (i >= 1000 * ResolutionScaler::kWindow) {
        ++frames;
        missed += seconds > kBudget * 1.5;
      }
    }
    EXPECT_LE(scaler.Scale(), kHolds) << "from " << (startLow ? "the bottom" : "the top");
    EXPECT_GE(scaler.Scale(), kHolds - 2.0f / 32.0f);
    EXPECT_LT(missed, frames / 20) << "a failed step up is not retried at once";
  }
}

TEST(ResolutionScaler, FramesThatSayNothingAboutDrawingAreIgnored) {
  ResolutionScaler scaler(0.5f, 1.0f, 1.0 / 60.0);
  for (int i = 0; i < 10 * ResolutionScaler::kWindow; ++i) {
    for (const double seconds : {5.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
      scaler.AddFrame(seconds);  // 5 s: a stall, a debugger, a suspended laptop
      scaler.AddInterval(seconds);
    }
  }
  EXPECT_EQ(scaler.Scale(), 1.0f);
  // A fixed scale does not move at all.
  ResolutionScaler fixed(1.0f, 1.0f, 1.0 / 60.0);
  for (int i = 0; i < 10 * ResolutionScaler::kWindow; ++i) fixed.AddFrame(0.5);
  EXPECT_EQ(fixed.Scale(), 1.0f);
}

}  // namespace
}  // namespace sh
