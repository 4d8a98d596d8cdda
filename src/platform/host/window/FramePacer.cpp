#include "platform/host/window/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace sh {

namespace {
// Waits shorter than this are not worth a trip through the scheduler.
constexpr double kSlack = 0.0005;
}  // namespace

FramePacer::FramePacer(double intervalSeconds) { SetInterval(intervalSeconds); }

void FramePacer::SetInterval(double intervalSeconds) {
  interval_ = std::isfinite(intervalSeconds) && intervalSeconds > 0.0
                  ? std::clamp(intervalSeconds, 1.0 / 500.0, 0.25)
                  : 1.0 / 60.0;
}

double FramePacer::WaitToShow(double now) {
  double wait = last_ < 0.0 ? 0.0 : last_ + interval_ - now;
  // A clock that went back, or a first frame, starts the count afresh.
  if (wait > interval_ || wait < kSlack) wait = 0.0;
  last_ = now + wait;
  return wait;
}

}  // namespace sh
