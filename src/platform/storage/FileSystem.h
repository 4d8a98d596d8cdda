#pragma once
// Every file access of the game goes through IFileSystem, so tests can inject failed
// calls, a full disk and power cuts.
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

struct FsResult {
  bool ok = true;
  std::string message;  // what failed, with the path; empty on success
  int error = 0;        // errno where there is one
  explicit operator bool() const { return ok; }
  static FsResult Ok() { return {}; }
  static FsResult Fail(std::string message, int error = 0) { return {false, std::move(message), error}; }
};

class IFileSystem {
 public:
  using Handle = int;
  virtual ~IFileSystem() = default;
  // True when a file or folder exists at `path`.
  virtual bool Exists(const std::string& path) = 0;
  // Reads a whole file of at most `maxBytes`; nullopt with `error` set when it cannot.
  virtual std::optional<std::string> ReadFile(const std::string& path, std::string& error,
                                              size_t maxBytes = 16u << 20) = 0;
  // Creates (or truncates) a file for writing.
  virtual FsResult OpenForWrite(const std::string& path, Handle& handle) = 0;
  // Writes all `size` bytes (retrying short writes) or fails.
  virtual FsResult Write(Handle handle, const void* data, size_t size) = 0;
  // Makes the file's written bytes durable.
  virtual FsResult Sync(Handle handle) = 0;
  virtual FsResult Close(Handle handle) = 0;
  // Atomically replaces `to` by `from`.
  virtual FsResult Rename(const std::string& from, const std::string& to) = 0;
  virtual FsResult Remove(const std::string& path) = 0;
  // Makes the folder's entries (a rename) durable.
  virtual FsResult SyncDirectory(const std::string& dir) = 0;
  virtual FsResult CreateDirectories(const std::string& dir) = 0;
  // Names (not paths) of the entries of a folder; empty when it cannot be read.
  virtual std::vector<std::string> List(const std::string& dir) = 0;
};

// The real file system (POSIX calls). Every failure message names the call, the path
// and the system's error text. Used from one thread.
IFileSystem& RealFileSystem();

// The folder part of `path`: "." for a bare name, "/" for a file in the root.
std::string ParentFolder(const std::string& path);

// Replaces the file at `path` with `bytes` so that a crash or power cut at any moment
// leaves the old or the new content: a temporary file in the same folder, every return
// code checked, synced, closed, renamed over the old one, the folder synced. On any
// failure the temporary file is removed and the old file stays. The temporary file is
// `<path>.tmp-<pid>-<counter>`; a process killed mid-write may leave one behind, never a
// partial `path`. A failed folder sync is reported although the new content is in place.
FsResult AtomicWriteFile(IFileSystem& fs, const std::string& path, std::string_view bytes);

// Keeps an unreadable file aside as `<path>.corrupt-<YYYYmmdd-HHMMSS>` (a copy; the
// original stays until it is replaced). A numeric suffix ("-1", "-2", ...) keeps an older
// copy of the same second. A file that cannot be copied (too large, unreadable, a full
// disk) is moved aside instead. Returns the new
// path, or empty on failure.
std::string KeepAside(IFileSystem& fs, const std::string& path);
// The same, naming the copy after local time `now`.
std::string KeepAside(IFileSystem& fs, const std::string& path, std::time_t now);

// Removes the temporary files that AtomicWriteFile left in `folder` when its process died in
// the middle of a write (the old file is whole; these are only litter). Files of processes
// that are still running are left alone. Returns how many were removed.
int RemoveStaleTemporaryFiles(IFileSystem& fs, const std::string& folder);

}  // namespace sh
