/*
 * Chooses the folder for the game's data and locks it for the lifetime of a DataFolderLock.
 * ResolveDataFolder takes the first usable of the override, XDG_DATA_HOME and HOME, then falls
 * back to a folder under the working directory. The lock's constructor leaves its outcome in
 * state_, with the reason in problem_ when the lock is not held.
 */
#include "platform/storage/DataFolder.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace sh {
namespace {

// A relative variable would make the folder depend on where the game was started from,
// which is how players lose their saves; such a value is ignored like an unset one.
std::optional<std::string> AbsoluteVariable(const char* name) {
  const char* const value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  std::string folder = value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The root becomes an empty string so that appending "/spoolhaven" gives no double slash;
  // "/data//" has already become "/data".
  return folder == "/" ? "" : folder;
}

}  // namespace

std::string ResolveDataFolder(const std::optional<std::string>& override) {
  if (override && !override->empty()) return *override;
  if (const auto xdg = AbsoluteVariable("XDG_DATA_HOME")) return *xdg + "/spoolhaven";
  if (const auto home = AbsoluteVariable("HOME")) return *home + "/.local/share/spoolhaven";
  return "./spoolhaven-data";
}

DataFolderLock::DataFolderLock(IFileSystem& fs, const std::string& folder) : fs_(fs), folder_(folder) {
  const auto unsupported = [](int error) {
    return error == ENOLCK || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
  };
  FsResult locked;
  // A lock held elsewhere or an unsupported one ends the loop at once; other errors are tried
  // again after 2 ms, then 4 ms, and so on.
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2 * attempt));
    IFileSystem::Handle taken = -1;
    locked = fs_.TryLock(folder_ + "/" + kFileName, taken);
    if (locked) {
      handle_ = taken;
      state_ = State::Held;
      return;
    }
    if (locked.error == EWOULDBLOCK) {
      state_ = State::Busy;
      problem_ = locked.message;
      return;
    }
    if (unsupported(locked.error)) break;
  }
  problem_ = locked.message;
  // A folder that refuses writing counts as Unsupported, which keeps it apart from unexpected
  // errors, reported as Failed.
  const bool readOnly = locked.error == EROFS || locked.error == EACCES || locked.error == EPERM;
  state_ = readOnly || unsupported(locked.error) ? State::Unsupported : State::Failed;
}

DataFolderLock::~DataFolderLock() {
  if (handle_) fs_.Close(*handle_);
}

std::string DataFolderLock::BusyMessage() const {
  return std::string(kAlreadyOpen) + " on its data folder " + folder_ +
         " (another window, or a game started from a terminal). Close that one first; this one changed nothing.";
}

}  // namespace sh
