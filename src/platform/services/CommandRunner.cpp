#include "platform/services/CommandRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

extern char** environ;

namespace sh {

namespace {

// A query that has not answered by then is taken as no answer, so a stuck helper cannot
// hold up the game's start.
constexpr auto kCaptureTimeout = std::chrono::seconds(3);
constexpr size_t kMaxCapturedBytes = 64 * 1024;

// The spawn settings every child gets: default signal handling and an empty signal mask
// (the game may ignore SIGPIPE; a helper should not inherit that), /dev/null for the
// standard streams except `stdoutFd` when given, and no other inherited descriptor.
class SpawnSetup {
 public:
  explicit SpawnSetup(int stdoutFd) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0)
      posix_spawn_file_actions_adddup2(&actions_, stdoutFd, STDOUT_FILENO);
    else
      posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // The child's pid, or -1.
  pid_t Spawn(std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (auto& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, pointers.front(), &actions_, &attributes_, pointers.data(), environ) != 0)
      return -1;
    return pid;
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

bool HasEnded(pid_t pid) {
  int status = 0;
  const pid_t result = waitpid(pid, &status, WNOHANG);
  return result == pid || (result < 0 && errno == ECHILD);
}

// Reads the pipe until the child closes it or the deadline passes; false on the deadline.
bool ReadUntilClosed(int fd, std::string& output) {
  const auto deadline = std::chrono::steady_clock::now() + kCaptureTimeout;
  std::array<char, 4096> buffer{};
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, POLLIN, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    if (output.size() < kMaxCapturedBytes) output.append(buffer.data(), static_cast<size_t>(got));
  }
}

}  // namespace

PosixCommandRunner::~PosixCommandRunner() { Reap(); }

bool PosixCommandRunner::Run(std::vector<std::string> argv) {
  SpawnSetup setup(-1);
  const pid_t pid = setup.Spawn(argv);
  if (pid < 0) return false;
  children_.push_back(pid);
  return true;
}

std::optional<std::string> PosixCommandRunner::Capture(std::vector<std::string> argv) {
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_CLOEXEC) != 0) return std::nullopt;
  pid_t pid = -1;
  {
    SpawnSetup setup(fds[1]);
    pid = setup.Spawn(argv);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string output;
  const bool finished = ReadUntilClosed(fds[0], output);
  close(fds[0]);
  if (!finished) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!finished) return std::nullopt;
  return output;
}

void PosixCommandRunner::Reap() {
  children_.erase(std::remove_if(children_.begin(), children_.end(), [](int pid) { return HasEnded(pid); }),
                  children_.end());
}

}  // namespace sh
