#pragma once
// Several files of the data folder replaced as one change: a rebuilt workshop, a purchase that
// spends in one file and grants in another, an imported game. After a crash, a kill or a power
// cut at any moment, either every file of the change holds its new content or none does.
//
// How: the change is first written whole into one journal file beside the files (atomically
// and durably, like any other file; from then on the change is made), then each file is
// replaced atomically, then the journal is removed. The journal keeps, per file, the content
// the file had when the change was made, so finishing an interrupted change never writes over
// a file that was saved again after it: a file is only replaced while it still holds its old
// content.
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/FileSystem.h"

namespace sh {

struct FileReplacement {
  std::string name;                  // a plain file name inside the folder (no '/', not "." or "..")
  std::optional<std::string> bytes;  // the new content; nullopt: the file is removed
};

struct CommitOutcome {
  // True once the journal is durable: the change is made, whatever happens next. The caller
  // then holds the new content as the truth (in memory as well).
  bool committed = false;
  // True when every file already holds its new content and the journal is gone.
  bool finished = false;
  std::string message;  // what failed, with the path; empty when finished
};

// The journal's name in the folder.
inline constexpr const char* kCommitJournalName = "commit-journal";
// A change larger than this is refused (the journal is read back whole at the next launch).
inline constexpr size_t kMaxCommitBytes = 8u << 20;

// Makes the change. Each file's old content is read first; a file that exists but cannot be
// read, a bad name, or a failure before the journal is durable refuses the change and leaves
// every file as it was. A journal of an earlier change that is still unfinished is finished
// first (or the new change is refused when that fails). Saves of the folder that are not yet
// durable are made durable before anything else (platform/storage/DeferredSync.h).
CommitOutcome CommitFiles(IFileSystem& fs, const std::string& folder,
                          const std::vector<FileReplacement>& changes);

enum class JournalState {
  None,        // no journal: nothing was interrupted
  Finished,    // an interrupted change was finished now
  Damaged,     // a journal that does not read as one (kept aside; the files stay as they are)
  Unreadable,  // a journal that exists but cannot be read now, or a file it names cannot be
               // read or written now: the change may or may not be in place, so the caller
               // must not write the folder's files in this run
};

struct JournalRecovery {
  JournalState state = JournalState::None;
  std::string message;
  std::vector<std::string> replaced;  // names of the files written now
};

// Finishes a change that a crash, kill or power cut interrupted. Run at launch, after the
// folder's lock is held and before any of its files is read. Idempotent.
JournalRecovery FinishInterruptedCommit(IFileSystem& fs, const std::string& folder);

}  // namespace sh
