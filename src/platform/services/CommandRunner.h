#pragma once
// Starting helper programs (the desktop's notify-send, systemd's timers). Behind an
// interface so tests check the exact argument lists and never start a process.
#include <optional>
#include <string>
#include <vector>

namespace sh {

class ICommandRunner {
 public:
  virtual ~ICommandRunner() = default;
  // Starts argv[0], looked up on PATH, with exactly these arguments and no shell between;
  // does not wait for it. False when it could not be started (for example, not installed).
  virtual bool Run(std::vector<std::string> argv) = 0;
  // Runs argv to its end and returns what it wrote to standard output; nullopt when it
  // could not be started or did not finish in a moment. Blocks: for short queries only.
  virtual std::optional<std::string> Capture(std::vector<std::string> argv) = 0;
  // Collects the children that have ended, so none lingers as a zombie.
  virtual void Reap() = 0;
};

// The real runner (posix_spawnp). Children get /dev/null for their standard streams and
// none of the game's other file descriptors.
class PosixCommandRunner final : public ICommandRunner {
 public:
  PosixCommandRunner() = default;
  PosixCommandRunner(const PosixCommandRunner&) = delete;
  PosixCommandRunner& operator=(const PosixCommandRunner&) = delete;
  ~PosixCommandRunner() override;

  bool Run(std::vector<std::string> argv) override;
  std::optional<std::string> Capture(std::vector<std::string> argv) override;
  void Reap() override;
  int RunningChildren() const { return static_cast<int>(children_.size()); }

 private:
  std::vector<int> children_;
};

// Records every argument list and starts nothing: for tests and for hosts that must not
// reach the player's desktop.
class RecordingCommandRunner final : public ICommandRunner {
 public:
  bool Run(std::vector<std::string> argv) override {
    const bool startable = argv.empty() ? false : !IsMissing(argv.front());
    runs.push_back(std::move(argv));
    return startable;
  }
  std::optional<std::string> Capture(std::vector<std::string> argv) override {
    captures.push_back(std::move(argv));
    return captureAnswer;
  }
  void Reap() override { ++reaps; }

  bool IsMissing(const std::string& program) const {
    for (const auto& m : missingPrograms)
      if (m == program) return true;
    return false;
  }

  std::vector<std::vector<std::string>> runs;
  std::vector<std::vector<std::string>> captures;
  // Programs that Run reports as not installed.
  std::vector<std::string> missingPrograms;
  // What every Capture returns.
  std::optional<std::string> captureAnswer;
  int reaps = 0;
};

}  // namespace sh
