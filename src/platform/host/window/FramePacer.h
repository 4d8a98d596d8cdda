#pragma once
// Keeps frames at least one display interval apart. With vertical sync the swap already
// waits that long and the pacer adds nothing; without it (Xvfb, some drivers, vsync turned
// off) the loop would otherwise draw as fast as it can and keep cores busy for frames no
// display shows.
namespace sh {

class FramePacer {
 public:
  explicit FramePacer(double intervalSeconds);
  // Seconds to wait at `now` (seconds on any steady clock), once a frame is drawn, so that it
  // is shown no sooner than one interval after the previous one (a pass that drew nothing
  // waits the same, and counts as one). A frame that ran late waits nothing and the next is
  // measured from it: lateness is not made up by rushing.
  double WaitToShow(double now);
  double Interval() const { return interval_; }
  // From the next frame on; kept in the same bounds as the constructor's.
  void SetInterval(double intervalSeconds);

 private:
  double interval_ = 1.0 / 60.0;
  double last_ = -1.0;
};

}  // namespace sh
