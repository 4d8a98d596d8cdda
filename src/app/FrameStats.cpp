/*
 * Times each frame from the end of the one before, keeps every time after the first in memory, and
 * sorts them only when the summary line is printed.
 */
#include "app/FrameStats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>

namespace sh {

namespace {
double CpuMs(const rusage& u) {
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}
}  // namespace

// Any value turns the figures on, even "0" or an empty one; unset gives null.
std::unique_ptr<FrameStats> FrameStats::FromEnvironment() {
  if (!std::getenv("SPOOLHAVEN_FRAME_STATS")) return nullptr;
  return std::make_unique<FrameStats>();
}

void FrameStats::FrameDone() {
  const Clock::time_point now = Clock::now();
  const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
  last_ = now;
  // Negative means no frame has ended yet. The first frame stays out of frameMs_, so start-up
  // cannot skew the percentiles.
  if (firstFrameMs_ < 0) {
    firstFrameMs_ = std::chrono::duration<double, std::milli>(now - started_).count();
    firstFrameEnd_ = now;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    cpuAtFirstFrameMs_ = CpuMs(usage);
  } else
    frameMs_.push_back(ms);
}

void FrameStats::Print(std::FILE* out) const {
  std::vector<double> sorted = frameMs_;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) {
    // Rounds down: with 4 frames, q 0.5 takes index 2, the third smallest.
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
  };
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // WindowBench scans this line up to peak-rss-kb, so names and order must match there.
  std::fprintf(
      out,
      "frame-stats: first-frame-ms=%.1f frames=%zu median-ms=%.3f p99-ms=%.3f max-ms=%.3f peak-rss-kb=%ld "
      "cpu-ms=%.1f wall-ms=%.1f\n",
      firstFrameMs_, sorted.size(), at(0.5), at(0.99), sorted.empty() ? 0.0 : sorted.back(), usage.ru_maxrss,
      firstFrameMs_ < 0 ? 0.0 : CpuMs(usage) - cpuAtFirstFrameMs_,
      firstFrameMs_ < 0 ? 0.0
                        : std::chrono::duration<double, std::milli>(Clock::now() - firstFrameEnd_).count());
}

}  // namespace sh
