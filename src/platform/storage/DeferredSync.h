#pragma once
// Files written whole at every change, but made durable on the device (their fsyncs) at most
// once a second, and at once when asked (the game pauses, goes to the background or quits).
// A killed process loses nothing; a power cut loses at most the last second; the durable file
// is never put at risk.
//
// How. The file itself (`path`) is only ever replaced durably: a temporary file, fsync, rename,
// folder fsync (AtomicWriteFile). A change that comes less than a second after the last such
// replacement goes to one of two newer copies beside the file, `<path>.newer-1` and
// `<path>.newer-2`, in turn, written over in place and not synced: the kernel keeps what a
// killed process wrote, so the next launch finds it (a kill in the middle of one leaves the
// other whole), while a power cut may leave them empty, garbled, old or gone, and never touches
// the file. (In place, because ext4 answers a rename over a file with a flush of its data: 3 ms
// a save on this machine's disk, against 5 us.) Each newer copy carries a generation, the hash
// of the file's content it was written on top of, and a hash of itself, so ReadNewest takes the
// latest one that is whole and follows the file as it is now. Making the file durable writes
// the newest content into it and removes the newer copies before the folder's fsync, so that
// all of it lands together.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/FileSystem.h"

namespace sh {

inline constexpr int kNewerCopies = 2;
// `<path>.newer-1` or `<path>.newer-2` (slot 0 or 1).
std::string NewerCopyPath(const std::string& path, int slot);

// The newest content of `path`: its latest newer copy that is whole and follows the file's
// content, else the file's own. Errors as ReadRetrying: the file, or a newer copy that is
// there, failing to read is an I/O error (then the newest content is not known). `source`,
// when given, is set to the path the content came from.
FileRead ReadNewest(IFileSystem& fs, const std::string& path, size_t maxBytes, std::string* source = nullptr);

class DeferredSync {
 public:
  // Seconds on a clock that never goes back (the device's real time, not the game's).
  using Clock = std::function<double()>;
  static constexpr double kInterval = 1.0;

  // Without a clock: the monotonic system clock.
  explicit DeferredSync(IFileSystem& fs, Clock clock = {});
  ~DeferredSync();
  DeferredSync(const DeferredSync&) = delete;
  DeferredSync& operator=(const DeferredSync&) = delete;

  // Writes `bytes` as the newest content of `path`. Durable at once when the file's last
  // durable write (or failed try) is at least kInterval old, or a newer copy cannot be written; otherwise in
  // the newer copy, made durable by FlushDue or Flush. A failure leaves the newest content that
  // was written before in place.
  FsResult Write(const std::string& path, std::string_view bytes);
  // Makes durable every file whose last durable write (or failed try) is kInterval old.
  void FlushDue();
  // Makes every file durable now; the first failure, if any.
  FsResult Flush();
  // True while some file's newest content is not durable yet.
  bool Pending() const;
  bool Pending(const std::string& path) const;
  // Forgets what is pending for `path` (its file is being removed): nothing of it is written later.
  void Discard(const std::string& path);
  // The last try to make `path` durable: a failure until one succeeds.
  FsResult LastFlush(const std::string& path) const;

  // Makes durable now the pending files in `folder` of every DeferredSync on `fs`: before a
  // change that reads the files' current content as its old content (platform/storage/FileGroup.h).
  static FsResult FlushFolder(IFileSystem& fs, const std::string& folder);

  // The clock's seconds.
  double Now() const;

 private:
  struct File {
    std::string newest;  // while pending
    bool pending = false;
    bool newerCopiesMayExist = true;      // copies of an earlier run may be there
    std::optional<uint64_t> generation;  // of the latest newer copy; read from them once
    double lastTry = -1e300;             // the last durable write, or a failed try at one
    FsResult lastFlush;
  };
  FsResult WriteDurably(const std::string& path, File& file, std::string_view bytes);
  FsResult FlushFile(const std::string& path, File& file);

  IFileSystem& fs_;
  Clock clock_;
  std::map<std::string, File> files_;
};

}  // namespace sh
