#pragma once
#include <functional>

#include "platform/services/DateTime.h"

namespace sh {

// The tamper-resistant clock: the device's local date-time shifted back by an offset that
// cancels changes the player made to the device clock. On the desktop the offset is 0.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual DateTime Now() const = 0;
};

// Local system time.
class SystemClock : public IClock {
 public:
  DateTime Now() const override;
};

// Starts at a given date-time and advances with the game time it is given (the headless host,
// --now and tests); Advance moves it without ticking.
class GameTimeClock : public IClock {
 public:
  GameTimeClock(DateTime start, std::function<double()> gameSeconds)
      : start_(start), gameSeconds_(std::move(gameSeconds)) {}
  DateTime Now() const override { return start_ + TimeSpan::FromSeconds(gameSeconds_() + extraSeconds_); }
  void Advance(double seconds) { extraSeconds_ += seconds; }

 private:
  DateTime start_;
  std::function<double()> gameSeconds_;
  double extraSeconds_ = 0;
};

}  // namespace sh
