#pragma once
// Frame figures of a run, printed at exit when SPOOLHAVEN_FRAME_STATS is set in the environment:
// the benchmark scripts read them (docs/performance.md); a player never sees them. They count
// frames as the screen sees them: a pass of the loop whose picture was the same as the last
// one shows nothing new and draws nothing, and is counted apart.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/host/HostBackend.h"

namespace sh {

class FrameStats {
 public:
  // Null unless SPOOLHAVEN_FRAME_STATS is set; the clock starts now (call it first in main).
  static std::unique_ptr<FrameStats> FromEnvironment();
  // Marks the end of a pass of the loop with what the host has shown so far; the first
  // frame shown ends the start-up.
  void PassDone(const IHostBackend::ShownFrames& shown);
  // One line: start-up to the first frame shown, frames shown after it, the median, 99th
  // percentile and longest gap between shown frames, the peak resident memory of the process,
  // the CPU time (all threads) and wall time from the first frame shown to the last, CPU per
  // shown frame, the passes of the loop after the first frame that showed nothing, and the 3D
  // view's scale at the end (`viewScale`).
  void Print(std::FILE* out, float viewScale = 1.0f) const;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point started_ = Clock::now();
  uint64_t shownCount_ = 0, firstShownCount_ = 0;
  Clock::time_point lastShown_;
  double firstFrameMs_ = -1;
  double cpuAtFirstFrameMs_ = 0, cpuAtLastFrameMs_ = 0;
  long passes_ = 0, emptyPasses_ = 0;
  std::vector<double> gapMs_;
};

}  // namespace sh
