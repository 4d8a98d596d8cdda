/*
 * Collects frame timings while the main loop runs and reduces them to one line of figures.
 * PassDone runs once per pass and compares the host's count of shown frames with the last one
 * seen, storing the gap only when it moved; Print then sorts a copy of those gaps.
 */
#include "app/FrameStats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>

namespace sh {

namespace {
double CpuMs() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}
double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}
}  // namespace

std::unique_ptr<FrameStats> FrameStats::FromEnvironment() {
  if (!std::getenv("SPOOLHAVEN_FRAME_STATS")) return nullptr;
  return std::make_unique<FrameStats>();
}

void FrameStats::PassDone(const IHostBackend::ShownFrames& shown) {
  const bool first = firstFrameMs_ < 0;
  if (!first) ++passes_;
  // While the host still reports 0 frames the counts match, so start-up passes leave here without
  // being counted as empty.
  if (shown.count == shownCount_) {
    if (!first) ++emptyPasses_;
    return;
  }
  shownCount_ = shown.count;
  const double cpu = CpuMs();
  if (first) {
    firstFrameMs_ = Ms(shown.last - started_);
    cpuAtFirstFrameMs_ = cpu;
    firstShownCount_ = shown.count;
  } else {
    // Frames a script's tap showed between two passes share one gap.
    gapMs_.push_back(Ms(shown.last - lastShown_));
  }
  cpuAtLastFrameMs_ = cpu;
  lastShown_ = shown.last;
}

void FrameStats::Print(std::FILE* out, float viewScale) const {
  std::vector<double> sorted = gapMs_;
  std::sort(sorted.begin(), sorted.end());
  // Takes index q * size, rounded down and held to the last element: of 150 sorted gaps, 0.5 gives
  // index 75 and 0.99 index 148.
  const auto at = [&](double q) {
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
  };
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  double wallMs = 0;
  for (double g : gapMs_) wallMs += g;
  const double cpuMs = cpuAtLastFrameMs_ - cpuAtFirstFrameMs_;
  // Comes from the host's counter, as gapMs_ holds fewer entries when one pass showed several
  // frames.
  const auto frames = static_cast<double>(shownCount_ - firstShownCount_);
  std::fprintf(
      out,
      "frame-stats: first-frame-ms=%.1f frames=%zu median-ms=%.3f p99-ms=%.3f max-ms=%.3f peak-rss-kb=%ld "
      "cpu-ms=%.1f wall-ms=%.1f cpu-per-frame-ms=%.3f fps=%.2f passes=%ld empty-passes=%ld view-scale=%.3f\n",
      firstFrameMs_, static_cast<size_t>(frames), at(0.5), at(0.99), sorted.empty() ? 0.0 : sorted.back(),
      usage.ru_maxrss, cpuMs, wallMs, frames > 0 ? cpuMs / frames : 0.0,
      wallMs > 0 ? frames * 1000.0 / wallMs : 0.0, passes_, emptyPasses_, viewScale);
}

}  // namespace sh
