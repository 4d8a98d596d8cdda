#include "platform/storage/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <chrono>
#include <map>
#include <thread>

namespace sh {
namespace {

FsResult Failure(const char* call, const std::string& path, int error) {
  return FsResult::Fail(std::string(call) + " " + path + ": " + std::strerror(error), error);
}

// One instance serves the whole program; it remembers which path each open handle
// writes to, so that a failed write or sync can name the file.
class PosixFileSystem final : public IFileSystem {
 public:
  bool Exists(const std::string& path) override {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
  }

  FileRead Read(const std::string& path, size_t maxBytes) override {
    // Non-blocking, so a FIFO or a terminal in the data folder cannot hold the game up: the
    // open returns at once and the type check below turns it away unread.
    const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
    if (fd < 0) return ReadFailure("open", path, errno);
    FileRead read = ReadAll(fd, path, maxBytes);
    ::close(fd);
    return read;
  }

  FsResult OpenForWrite(const std::string& path, Handle& handle) override {
    const int fd = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Failure("open", path, errno);
    handle = fd;
    open_[fd] = path;
    return FsResult::Ok();
  }

  FsResult CreateExclusive(const std::string& path, const std::string& modeOf, Handle& handle) override {
    return OpenNew(path, modeOf, O_EXCL, handle);
  }

  FsResult OpenForOverwrite(const std::string& path, const std::string& modeOf, Handle& handle) override {
    return OpenNew(path, modeOf, 0, handle);
  }

  FsResult TryLock(const std::string& path, Handle& handle) override {
    int fd = OpenRetrying(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    // A lock file in a folder we may not write (a read-only disk) still locks when it is there.
    if (fd < 0 && (errno == EROFS || errno == EACCES)) fd = OpenRetrying(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return Failure("open", path, errno);
    int locked = 0;
    do {
      locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int error = errno == EAGAIN ? EWOULDBLOCK : errno;
      ::close(fd);
      return Failure("flock", path, error);
    }
    handle = fd;
    open_[fd] = path;
    return FsResult::Ok();
  }

  FsResult Write(Handle handle, const void* data, size_t size) override {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t written = ::write(handle, bytes, size);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return Failure("write", PathOf(handle), errno);
      // A regular file that takes no bytes and reports no error would loop forever.
      if (written == 0) return Failure("write", PathOf(handle), EIO);
      bytes += written;
      size -= static_cast<size_t>(written);
    }
    return FsResult::Ok();
  }

  FsResult Sync(Handle handle) override {
    while (::fsync(handle) != 0) {
      if (errno != EINTR) return Failure("fsync", PathOf(handle), errno);
    }
    return FsResult::Ok();
  }

  FsResult Close(Handle handle) override {
    const std::string path = PathOf(handle);
    open_.erase(handle);
    // Linux releases the descriptor even when close reports EINTR, so retrying could close
    // a descriptor that another open has reused meanwhile.
    if (::close(handle) != 0 && errno != EINTR) return Failure("close", path, errno);
    return FsResult::Ok();
  }

  FsResult Rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return Failure("rename", from + " -> " + to, errno);
    return FsResult::Ok();
  }

  FsResult Remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return Failure("unlink", path, errno);
    return FsResult::Ok();
  }

  FsResult SyncDirectory(const std::string& dir) override {
    const int fd = OpenRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return Failure("open", dir, errno);
    int error = 0;
    while (::fsync(fd) != 0) {
      if (errno != EINTR) {
        error = errno;
        break;
      }
    }
    ::close(fd);
    return error == 0 ? FsResult::Ok() : Failure("fsync", dir, error);
  }

  FsResult CreateDirectories(const std::string& dir) override {
    for (size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
      const std::string prefix = dir.substr(0, end);
      if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
        return Failure("mkdir", prefix, errno);
      if (end == std::string::npos) break;
    }
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0) return Failure("stat", dir, errno);
    if (!S_ISDIR(info.st_mode)) return Failure("mkdir", dir, ENOTDIR);
    return FsResult::Ok();
  }

  std::vector<std::string> List(const std::string& dir) override {
    std::vector<std::string> names;
    DIR* const stream = ::opendir(dir.c_str());
    if (stream == nullptr) return names;
    while (const dirent* entry = ::readdir(stream)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(stream);
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  FsResult OpenNew(const std::string& path, const std::string& modeOf, int flags, Handle& handle) {
    struct stat original {};
    const bool keepMode = !modeOf.empty() && ::stat(modeOf.c_str(), &original) == 0 && S_ISREG(original.st_mode);
    const mode_t mode = keepMode ? (original.st_mode & 0777) : 0644;
    const int fd = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | flags, mode);
    if (fd < 0) return Failure("open", path, errno);
    // The umask narrowed the bits at the open; the original's are what the player chose.
    if (keepMode) ::fchmod(fd, mode);
    handle = fd;
    open_[fd] = path;
    return FsResult::Ok();
  }

  static int OpenRetrying(const char* path, int flags, mode_t mode) {
    int fd = -1;
    do {
      fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
  }

  // A failed open says "no such file" only when nothing is at the path: a file that is there
  // and failed to open (a passing fault, an injected one, a dangling link to a drive that is
  // not mounted) may hold everything, and must never be taken for a first launch.
  static FileRead ReadFailure(const char* call, const std::string& path, int errnum) {
    FileRead read;
    read.error = ReadError::Io;
    if (errnum == ENOENT || errnum == ENOTDIR) {
      struct stat info {};
      if (::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) read.error = ReadError::Missing;
    }
    read.message = Failure(call, path, errnum).message;
    read.errnum = errnum;
    return read;
  }

  // Checks the type and the size before allocating, then reads at most one byte past the
  // cap, so a file that grows while it is read still cannot make us allocate more than the cap.
  static FileRead ReadAll(int fd, const std::string& path, size_t maxBytes) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return ReadFailure("fstat", path, errno);
    if (!S_ISREG(info.st_mode)) return NotRegular(path, info.st_mode);
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) return TooLarge(path, maxBytes);
    std::string content(static_cast<size_t>(info.st_size), '\0');
    size_t filled = 0;
    char spill[4096];
    while (true) {
      char* const into = filled < content.size() ? content.data() + filled : spill;
      const size_t room = filled < content.size() ? content.size() - filled : sizeof spill;
      const ssize_t got = ::read(fd, into, room);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return ReadFailure("read", path, errno);
      if (got == 0) break;
      if (into == spill) {
        if (filled + static_cast<size_t>(got) > maxBytes) return TooLarge(path, maxBytes);
        content.append(spill, static_cast<size_t>(got));
      }
      filled += static_cast<size_t>(got);
    }
    content.resize(filled);
    FileRead read;
    read.content = std::move(content);
    return read;
  }

  static FileRead TooLarge(const std::string& path, size_t maxBytes) {
    FileRead read;
    read.error = ReadError::TooLarge;
    read.message = "read " + path + ": larger than the " + std::to_string(maxBytes) + " bytes allowed";
    return read;
  }

  static FileRead NotRegular(const std::string& path, mode_t mode) {
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "not a regular file";
    FileRead read;
    read.error = ReadError::NotRegular;
    read.message = "read " + path + ": " + kind + ", not a regular file; left alone";
    read.errnum = S_ISDIR(mode) ? EISDIR : EINVAL;
    return read;
  }

  std::string PathOf(Handle handle) const {
    const auto found = open_.find(handle);
    return found != open_.end() ? found->second : "(handle " + std::to_string(handle) + ")";
  }

  std::map<Handle, std::string> open_;
};

std::string TimeStamp(std::time_t now) {
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Unique within the process by the counter and across processes by the pid, so two
// writers of one path never share a temporary file.
std::string TemporaryName(const std::string& path) {
  static unsigned long counter = 0;
  return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// A failed write leaves no temporary file behind; the removal's own failure is dropped
// because the first failure is the one worth reporting.
FsResult Abandon(IFileSystem& fs, const std::string& temporary, FsResult failure) {
  fs.Remove(temporary);
  return failure;
}

constexpr size_t kMaxKeptAsideBytes = 64u << 20;
// Names tried for a temporary file before giving up.
constexpr int kCreateAttempts = 8;
constexpr int kMaxKeepAsideSuffix = 1000;

}  // namespace

std::string ParentFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

IFileSystem& RealFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

FsResult AtomicWriteFile(IFileSystem& fs, const std::string& path, std::string_view bytes) {
  return ReplaceFile(fs, path, bytes, ReplaceOptions{});
}

FsResult ReplaceFile(IFileSystem& fs, const std::string& path, std::string_view bytes,
                     const ReplaceOptions& options) {
  std::string temporary;
  IFileSystem::Handle handle = -1;
  bool folderMade = false;
  for (int attempt = 0;; ++attempt) {
    temporary = TemporaryName(path);
    FsResult opened = fs.CreateExclusive(temporary, path, handle);
    if (opened) break;
    // Something already at the name (a link planted there, litter of a process with our pid
    // long ago): another name. A folder deleted while the game ran: made again, once.
    const bool again = opened.error == EEXIST ||
                       (opened.error == ENOENT && !folderMade && fs.CreateDirectories(ParentFolder(path)));
    if (opened.error == ENOENT && again) folderMade = true;
    if (!again || attempt >= kCreateAttempts) return opened;
  }
  FsResult written = fs.Write(handle, bytes.data(), bytes.size());
  if (written && options.sync) written = fs.Sync(handle);
  if (!written) {
    fs.Close(handle);
    return Abandon(fs, temporary, std::move(written));
  }
  if (FsResult closed = fs.Close(handle); !closed) return Abandon(fs, temporary, std::move(closed));
  if (FsResult renamed = fs.Rename(temporary, path); !renamed)
    return Abandon(fs, temporary, std::move(renamed));
  for (const std::string& other : options.alsoRemove) fs.Remove(other);
  if (!options.sync) return FsResult::Ok();
  // The new content is in place but its name may not survive a power cut yet; the caller
  // hears of it so it can try again.
  return fs.SyncDirectory(ParentFolder(path));
}

std::string KeepAside(IFileSystem& fs, const std::string& path) {
  return KeepAside(fs, path, std::time(nullptr));
}

FileRead ReadRetrying(IFileSystem& fs, const std::string& path, size_t maxBytes) {
  FileRead read = fs.Read(path, maxBytes);
  for (int attempt = 1; attempt < kReadAttempts && read.error == ReadError::Io; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * attempt));
    read = fs.Read(path, maxBytes);
  }
  return read;
}

std::string KeepAside(IFileSystem& fs, const std::string& path, std::time_t now) {
  if (!fs.Exists(path)) return "";
  const FileRead read = ReadRetrying(fs, path, kMaxKeptAsideBytes);
  // Nothing is known about a file we could not read, and a FIFO or a device is not ours to
  // move: both stay exactly where they are.
  if (read.error != ReadError::None && read.error != ReadError::TooLarge) return "";
  const std::string base = path + ".corrupt-" + TimeStamp(now);
  std::string aside = base;
  for (int suffix = 1; fs.Exists(aside); ++suffix) {
    if (suffix > kMaxKeepAsideSuffix) return "";
    aside = base + "-" + std::to_string(suffix);
  }
  if (read.content && AtomicWriteFile(fs, aside, *read.content)) return aside;
  // Read but too large to copy, or no room for a copy: a rename needs no room and keeps
  // every byte, and nobody needs the original in place once it is known to be bad.
  if (!fs.Rename(path, aside)) return "";
  fs.SyncDirectory(ParentFolder(path));
  return aside;
}

int RemoveStaleTemporaryFiles(IFileSystem& fs, const std::string& folder) {
  int removed = 0;
  for (const std::string& name : fs.List(folder)) {
    // "<file>.tmp-<pid>-<counter>", as AtomicWriteFile names them.
    const size_t mark = name.rfind(".tmp-");
    if (mark == std::string::npos || mark == 0) continue;
    const std::string rest = name.substr(mark + 5);
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == rest.size()) continue;
    const std::string pidText = rest.substr(0, dash);
    const std::string counterText = rest.substr(dash + 1);
    const auto digits = [](const std::string& t) {
      return t.size() <= 10 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(pidText) || !digits(counterText)) continue;
    const long pid = std::stol(pidText);
    const bool alive =
        pid > 0 && pid <= INT32_MAX && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
    if (alive) continue;
    if (fs.Remove(folder + "/" + name)) ++removed;
  }
  return removed;
}

}  // namespace sh
