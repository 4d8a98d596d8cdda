#include <gtest/gtest.h>

#include "platform/host/window/FramePacer.h"

namespace sh {
namespace {

TEST(FramePacer, FastFramesWaitOutTheIntervalSlowOnesWaitNothing) {
  FramePacer pacer(0.02);
  struct Step {
    double now, wait;
  };
  const Step steps[] = {
      {10.000, 0.0},                      // the first frame
      {10.005, 0.015},                    // drawn in 5 ms: waits to 10.020
      {10.022, 0.018},                    // measured from where the last one ended, 10.020
      {10.080, 0.0},                      // late: no wait, and no rushing to make it up
      {10.0802, 0.0198}, {10.1199, 0.0},  // within the slack of the deadline
      {5.0, 0.0},                         // the clock went back
  };
  for (const Step& s : steps) EXPECT_NEAR(pacer.WaitToShow(s.now), s.wait, 1e-9) << s.now;
}

TEST(FramePacer, AnUnusableRefreshRateFallsBackToSixtyHertz) {
  for (const double interval : {0.0, -1.0, std::numeric_limits<double>::infinity()})
    EXPECT_DOUBLE_EQ(FramePacer(interval).Interval(), 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(FramePacer(1.0 / 144.0).Interval(), 1.0 / 144.0);
}

}  // namespace
}  // namespace sh
