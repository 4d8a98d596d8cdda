#pragma once
// Frame times of a run, printed at exit when SPOOLHAVEN_FRAME_STATS is set in the environment:
// the benchmark scripts read them (docs/performance.md); a player never sees them.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace sh {

class FrameStats {
 public:
  // Null unless SPOOLHAVEN_FRAME_STATS is set; the clock starts now (call it first in main).
  static std::unique_ptr<FrameStats> FromEnvironment();
  // Marks the end of a frame; the first mark ends the start-up.
  void FrameDone();
  // One line: start-up to the first frame, frame count, median, 99th percentile and worst
  // frame time after the first, the peak resident memory of the process, and the CPU time
  // (all threads) and wall time from the end of the first frame to now.
  void Print(std::FILE* out) const;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point started_ = Clock::now();
  Clock::time_point last_ = started_;
  double firstFrameMs_ = -1;
  double cpuAtFirstFrameMs_ = 0;
  Clock::time_point firstFrameEnd_;
  std::vector<double> frameMs_;
};

}  // namespace sh
