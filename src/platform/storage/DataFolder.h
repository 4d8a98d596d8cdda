#pragma once
#include <optional>
#include <string>

#include "platform/storage/FileSystem.h"

namespace sh {

// The folder for the player's files: `override` when given and not empty, else
// $XDG_DATA_HOME/spoolhaven, else $HOME/.local/share/spoolhaven (each variable only when it
// is an absolute path), else ./spoolhaven-data. Does not create it.
std::string ResolveDataFolder(const std::optional<std::string>& override);

// One game per data folder: an exclusive lock (flock) on a lock file in it, held by whoever
// reads and writes the player's files (the game, an import or export from the command line)
// from before the first read until the end. Two games on one folder would each overwrite the
// other's progress, and each could pay a reward. A folder on a file system without locks, or
// one that is read-only, is used unlocked (said in `problem`); a lock that cannot be taken for
// another reason (a passing fault) is Failed, and the folder must not be used.
class DataFolderLock {
 public:
  enum class State { Held, Unsupported, Busy, Failed };
  static constexpr const char* kFileName = "spoolhaven.lock";
  // The message's start when another game holds the folder.
  static constexpr const char* kAlreadyOpen = "Spoolhaven is already open";

  DataFolderLock(IFileSystem& fs, const std::string& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  State GetState() const { return state_; }
  // True when the folder may be used: held, or unsupported here.
  bool Usable() const { return state_ == State::Held || state_ == State::Unsupported; }
  // What stands in the way, for a message; empty when held.
  const std::string& Problem() const { return problem_; }
  // "Spoolhaven is already open on its data folder ..." and what to do.
  std::string BusyMessage() const;

 private:
  IFileSystem& fs_;
  std::string folder_;
  std::optional<IFileSystem::Handle> handle_;
  State state_ = State::Failed;
  std::string problem_;
};

}  // namespace sh
