#pragma once
// For the tests that kill the real game at moments drawn from its own file activity: the
// game started quietly, and the file events in its folders (inotify) counted.
#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace sh::test {

// Starts `args` (the program first) with its standard streams on /dev/null; -1 when it could
// not be started.
inline pid_t SpawnQuietly(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? child : -1;
}

// The files created, written, closed and renamed into place in the folders watched.
class FileEvents {
 public:
  FileEvents() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~FileEvents() { ::close(fd_); }
  FileEvents(const FileEvents&) = delete;
  FileEvents& operator=(const FileEvents&) = delete;

  // A folder made again after it was removed needs watching again.
  void Watch(const std::string& folder, uint32_t also = 0) {
    ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | also);
  }
  // Reads every pending event without blocking; returns how many.
  int Drain() {
    alignas(inotify_event) char buffer[4096];
    int events = 0;
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < got; ++events)
        at += static_cast<ssize_t>(sizeof(inotify_event) + reinterpret_cast<const inotify_event*>(buffer + at)->len);
    return events;
  }
  // For poll().
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace sh::test
