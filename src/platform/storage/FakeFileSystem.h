#pragma once
// An in-memory file system for tests: it fails chosen calls and models what a power cut
// or a killed process leaves on the device.
//
// The model, in full:
// - Files are inodes reached through entries (full paths). An inode holds its volatile
//   bytes (what a reader sees now) and its durable bytes (what the last Sync of a handle
//   to it made durable; empty for a file never synced).
// - There are two sets of entries: the volatile ones (what Exists/ReadFile/List see) and
//   the durable ones. OpenForWrite creating a file, Rename and Remove change only the
//   volatile entries. SyncDirectory(dir) makes the volatile entries of that folder's
//   direct children durable (adds, replaces and drops durable entries to match).
// - Opening an existing file truncates its volatile bytes only; the truncation is lost
//   in a cut like any unsynced change. OpenForOverwrite keeps them, and its writes go over
//   them from the start (each write at the handle's offset, as the real one).
// - Folders exist once CreateDirectories made them and are durable at once; "/" and "."
//   always exist. A file can only be created in an existing folder (ENOENT otherwise).
// - PowerCut(): the volatile entries become the durable ones, every inode's bytes become
//   its durable bytes, every handle becomes invalid (EBADF).
// - Crash (a killed process): every handle is closed, nothing else changes; the kernel
//   still holds what was written, so a file truncated in place stays truncated.
// - Every IFileSystem call made while up counts, whatever its kind and outcome. Boundary n
//   of an armed cut is the moment after n calls since arming; boundary 0 is at once.
//   When it is reached the cut (or crash) happens and the fake is down: every call fails
//   with EIO (Exists says false, List is empty) until Restart().
// - An injected failure of a call changes nothing, except that a failing Write first
//   appends the first half of its bytes (a short write followed by the error) and a
//   failing Close still releases the handle.
// - Not thread-safe; the game uses files from one thread.
#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/storage/FileSystem.h"

namespace sh {

class FakeFileSystem final : public IFileSystem {
 public:
  enum class Op { Exists, Read, Open, Write, Sync, Close, Rename, Remove, SyncDir, CreateDirs, List };
  struct Call {
    Op op;
    std::string path;  // for Write/Sync/Close the path the handle was opened with
  };

  FakeFileSystem();

  bool Exists(const std::string& path) override;
  FileRead Read(const std::string& path, size_t maxBytes) override;
  FsResult OpenForWrite(const std::string& path, Handle& handle) override;
  // Counted and failed as an Open; the bytes stay, and writes go over them from the start.
  FsResult OpenForOverwrite(const std::string& path, const std::string& modeOf, Handle& handle) override;
  // Counted and failed as an Open; EEXIST when any entry is at `path`.
  FsResult CreateExclusive(const std::string& path, const std::string& modeOf, Handle& handle) override;
  FsResult Write(Handle handle, const void* data, size_t size) override;
  FsResult Sync(Handle handle) override;
  FsResult Close(Handle handle) override;
  FsResult Rename(const std::string& from, const std::string& to) override;
  FsResult Remove(const std::string& path) override;
  FsResult SyncDirectory(const std::string& dir) override;
  FsResult CreateDirectories(const std::string& dir) override;
  std::vector<std::string> List(const std::string& dir) override;
  // Counted and failed as an Open. The lock belongs to the handle: Close, a crash or a power
  // cut gives it up; a second TryLock of the same path fails with EWOULDBLOCK meanwhile.
  FsResult TryLock(const std::string& path, Handle& handle) override;

  // Fails the `nth` call of kind `op` counted from now (1 = the next one) with `error`;
  // with a `pathPart`, only calls on paths holding it count. Several may be pending for one
  // kind. Exists and List cannot fail. A failed Read of a file that is there is an I/O error
  // whatever the error (as the real one's check of the path says); ENOENT where nothing is
  // there is a missing file.
  void FailNth(Op op, int nth, int error = ENOSPC, std::string pathPart = "");
  // Fails every call of kind `op` (on paths holding `pathPart`) with `error` until ClearFailures().
  void FailAll(Op op, int error = ENOSPC, std::string pathPart = "");
  void ClearFailures();

  // Drops everything that is not durable, now; the device is up again at once.
  void PowerCut();
  // Cuts the power at boundary `calls` (see above) and stays down until Restart().
  void CutAfterCalls(int calls);
  // Kills the writing process at boundary `calls` and stays down until Restart().
  void CrashAfterCalls(int calls);
  // Brings a downed fake up again and disarms a pending cut or crash.
  void Restart();
  // True once an armed cut or crash has happened and until Restart().
  bool IsDown() const { return down_; }

  // Seeds a durable file (entry and bytes), creating its folders. Not counted as a call.
  void SetFile(const std::string& path, std::string content);
  // Deletes a folder that holds no entry, durably (a player deleting it). Not counted.
  void RemoveFolder(const std::string& dir);
  // What a reader sees now; nullopt when there is no such file.
  std::optional<std::string> Content(const std::string& path) const;
  // What a power cut now would leave at `path`.
  std::optional<std::string> DurableContent(const std::string& path) const;
  // Paths of all files a reader sees now, sorted.
  std::vector<std::string> Files() const;
  // Handles open for writing (a held lock is not counted).
  int OpenHandles() const {
    return static_cast<int>(std::count_if(handles_.begin(), handles_.end(), [](const auto& h) { return !h.second.lock; }));
  }
  // The permission bits of a file (0644 unless SetMode changed them); nullopt when there is none.
  std::optional<unsigned> Mode(const std::string& path) const;
  void SetMode(const std::string& path, unsigned mode);
  // True while a handle holds the lock on `path`.
  bool IsLocked(const std::string& path) const;
  // Every call made, in order, including failed ones and those refused while down.
  const std::vector<Call>& Calls() const { return calls_; }
  int CallCount() const { return static_cast<int>(calls_.size()); }
  // Forgets the recorded calls (long runs); does not touch an armed cut's count.
  void ClearCalls() { calls_.clear(); }
  // "Open", "Write", "SyncDir", ...: the enumerator's name.
  static const char* OpName(Op op);

 private:
  struct Inode {
    std::string data;
    std::string durable;
    unsigned mode = 0644;
  };
  struct OpenFile {
    int inode;
    std::string path;
    bool lock = false;
    size_t offset = 0;  // where the next write goes
  };
  struct Fault {
    Op op;
    int remaining;  // calls of its kind until it fires
    int error;
    bool every;
    std::string pathPart;
  };
  enum class Stop { PowerCut, Crash };

  // Records the call; false when the fake is down.
  bool Enter(Op op, const std::string& path);
  // Counts the call boundary and fires an armed cut or crash there.
  void Leave();
  // The errno of an injected failure for this call, or 0.
  int TakeFault(Op op, const std::string& path);
  void Arm(int calls, Stop stop);
  void Fire(Stop stop);
  void CloseAllHandles();
  void CollectInodes();
  bool IsFolder(const std::string& path) const;
  std::string HandlePath(Handle handle) const;

  std::map<int, Inode> inodes_;
  std::map<std::string, int> entries_;
  std::map<std::string, int> durableEntries_;
  std::set<std::string> folders_;
  std::map<Handle, OpenFile> handles_;
  std::vector<Fault> faults_;
  std::vector<Call> calls_;
  int nextInode_ = 1;
  Handle nextHandle_ = 3;
  std::optional<int> stopAt_;
  Stop stopKind_ = Stop::PowerCut;
  int callsSinceArmed_ = 0;
  bool down_ = false;
};

}  // namespace sh
