#pragma once
#include <functional>

namespace sh {

// The social-network SDK stand-in: three operations that only log.
class ISocialNetwork {
 public:
  virtual ~ISocialNetwork() = default;
  virtual bool IsInitialized() const = 0;
  // Initialises, then calls `done` (at once, on the caller's thread).
  virtual void Initialize(const std::function<void()>& done) = 0;
  virtual void ActivateApp() = 0;
};

class LoggingSocialNetwork : public ISocialNetwork {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Initialize(const std::function<void()>& done) override;
  void ActivateApp() override;
  int Activations() const { return activations_; }

 private:
  bool initialized_ = false;
  int activations_ = 0;
};

}  // namespace sh
