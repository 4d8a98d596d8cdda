#pragma once
// Multi-frame routines as C++20 coroutines. A routine belongs to a component, runs its
// first step at once when started, and ends with its component:
//
//   Routine Refill() { co_await WaitSeconds{5}; waiting = false; }
//   StartRoutine(Refill());
#include <coroutine>
#include <exception>
#include <utility>

namespace sh {

class Routine {
 public:
  enum class WaitKind { None, Seconds, NextFrame };

  struct promise_type {
    WaitKind waitKind = WaitKind::None;
    double waitSeconds = 0;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  // Runs the routine up to its next wait (or its end).
  void Step() {
    if (Done()) return;
    handle_.promise().waitKind = WaitKind::None;
    handle_.resume();
  }
  WaitKind PendingWait() const { return handle_ ? handle_.promise().waitKind : WaitKind::None; }
  double PendingSeconds() const { return handle_ ? handle_.promise().waitSeconds : 0; }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_{};
};

// Waits this many seconds of game time.
struct WaitSeconds {
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().waitKind = Routine::WaitKind::Seconds;
    h.promise().waitSeconds = seconds;
  }
  void await_resume() const noexcept {}
};

// Waits for the next rendered frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().waitKind = Routine::WaitKind::NextFrame; }
  void await_resume() const noexcept {}
};

}  // namespace sh
