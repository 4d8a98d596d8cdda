#pragma once
// Every file access of the game goes through IFileSystem, so tests can inject failed
// calls, a full disk and power cuts.
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Why a read gave no content. The difference matters to the caller: an I/O error says
// nothing about the file (it may read the next time, and must never be thrown away for it),
// while a file that is too large, or is not a regular file, is what it is.
enum class ReadError {
  None,
  Missing,     // no such file: the open failed and nothing is at the path (lstat says so)
  Io,          // could not be read now: any failed open or read of something that is there
               // (EIO, EMFILE, ENOMEM, EACCES, even ENOENT), or whose presence is unknown
  TooLarge,    // read, and larger than the caller allows
  NotRegular,  // a folder, FIFO, device or socket: never opened for reading, never moved
};

struct FileRead {
  std::optional<std::string> content;
  ReadError error = ReadError::None;
  std::string message;  // what failed, with the path; empty on success
  int errnum = 0;       // errno where there is one
};

class IFileSystem {
 public:
  using Handle = int;
  virtual ~IFileSystem() = default;
  // True when a file or folder exists at `path`.
  virtual bool Exists(const std::string& path) = 0;
  // Reads a whole regular file of at most `maxBytes`, without ever blocking on a FIFO or a
  // device; on failure says why. Every reader of the game's files goes through here, so the
  // rule that a failed open of a file that is there is a read fault holds for all of them.
  virtual FileRead Read(const std::string& path, size_t maxBytes) = 0;
  // Read, for callers that only need the content or a message.
  std::optional<std::string> ReadFile(const std::string& path, std::string& error,
                                      size_t maxBytes = 16u << 20) {
    FileRead read = Read(path, maxBytes);
    error = std::move(read.message);
    return std::move(read.content);
  }
  // Creates (or truncates) a file for writing.
  virtual FsResult OpenForWrite(const std::string& path, Handle& handle) = 0;
  // Opens a file for writing over its bytes from the start, creating it when missing (with the
  // permission bits of `modeOf`, as CreateExclusive), never through a symbolic link, and without
  // truncating it: bytes past what is written stay. A write over bytes in place costs no new
  // file and no rename, which ext4 answers with a flush of the file's data.
  virtual FsResult OpenForOverwrite(const std::string& path, const std::string& modeOf, Handle& handle) = 0;
  // Creates a new file for writing, never through a symbolic link: fails with EEXIST when
  // anything, a link included, is at `path`. It gets the permission bits of the file at
  // `modeOf` when there is one (so a replacement keeps its original's), else 0644 as the
  // umask allows.
  virtual FsResult CreateExclusive(const std::string& path, const std::string& modeOf, Handle& handle) = 0;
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
  // Takes an exclusive advisory lock on the file at `path` (created when missing) without
  // waiting; Close(handle) gives it up, and so does the end of the process. Fails with
  // EWOULDBLOCK while another process (or another handle) holds it.
  virtual FsResult TryLock(const std::string& path, Handle& handle) = 0;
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
// `<path>.tmp-<pid>-<counter>`, created anew (never through a link planted at its name)
// with the old file's permission bits; a process killed mid-write may leave one behind,
// never a partial `path`. A failed folder sync is reported although the new content is in
// place. A folder that has gone since the game started (deleted while it ran) is made again.
FsResult AtomicWriteFile(IFileSystem& fs, const std::string& path, std::string_view bytes);

// How a file is replaced: AtomicWriteFile is {sync = true}.
struct ReplaceOptions {
  // Sync the file before the rename and the folder after it. Without, the replacement
  // survives a killed process but not a power cut: for a file that is only ever read back
  // after a check that it is whole (platform/storage/DeferredSync.h).
  bool sync = true;
  // Files of the same folder removed after the rename and before the folder sync, so that
  // their removal is durable together with the new content; a failed removal is not reported.
  std::vector<std::string> alsoRemove;
};
FsResult ReplaceFile(IFileSystem& fs, const std::string& path, std::string_view bytes,
                     const ReplaceOptions& options);

// Read, trying an I/O error again a few times (a busy descriptor table or a passing device
// fault), with a pause of a few milliseconds between tries. Other outcomes are final at once.
FileRead ReadRetrying(IFileSystem& fs, const std::string& path, size_t maxBytes);
inline constexpr int kReadAttempts = 4;

// Keeps a damaged file aside as `<path>.corrupt-<YYYYmmdd-HHMMSS>`: a durable copy, the
// original staying until it is replaced. A numeric suffix ("-1", "-2", ...) keeps an older
// copy of the same second. A file that reads but cannot be copied (too large for a copy, a
// full disk) is renamed aside instead, which needs no room and keeps its bytes. A file that
// cannot be read (an I/O error) or is not a regular file is left exactly where it is: a
// failed read says nothing about its content. Returns the new path, or empty when nothing
// was kept.
std::string KeepAside(IFileSystem& fs, const std::string& path);
// The same, naming the copy after local time `now`.
std::string KeepAside(IFileSystem& fs, const std::string& path, std::time_t now);

// Removes the temporary files that AtomicWriteFile left in `folder` when its process died in
// the middle of a write (the old file is whole; these are only litter). Files of processes
// that are still running are left alone. Returns how many were removed.
int RemoveStaleTemporaryFiles(IFileSystem& fs, const std::string& folder);

}  // namespace sh
