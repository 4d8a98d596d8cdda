#pragma once
// Taking a whole game out of the data folder as a save code, and putting one in: the
// export, the checked import (the current game kept aside first, every file replaced as one
// change) and the rotating backups. Works on the files alone, so the command line can use it
// before any game starts and a running game after it has written what it holds.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "persistence/SaveCode.h"
#include "platform/services/DateTime.h"
#include "platform/storage/FileSystem.h"

namespace sh {

// What a code holds, for the preview beside the current game.
struct GameSummary {
  double money = 0;
  int gems = 0;
  int level = 1;
  int mergeLevel = 1;
  size_t mergeObjects = 0;
  std::vector<std::pair<std::string, int>> upgrades;  // name and level, in the record's order
  std::string exportedAt;                             // as stored; empty for the current game
};

namespace transfer {

// The data folder's subfolder of backups, and the backups in it: a copy of the game kept by
// the last import (what "undo" brings back), and three kept by the time played.
inline constexpr const char* kBackupFolder = "backups";
inline constexpr const char* kBeforeImport = "before-import";
inline constexpr const char* kRecent = "recent";
inline constexpr const char* kHour = "hour";
inline constexpr const char* kDay = "day";
// Where the desktop puts an exported file.
inline constexpr const char* kExportFolder = "exports";
inline constexpr const char* kCodeExtension = ".txt";

std::string BackupPath(const std::string& folder, const std::string& slot);

// The game in `folder` as a code's content, stamped `now`. `leftNow` also stores `now` as the
// time of leaving in the copy (a running game is left at the moment it is exported, so a
// copy played elsewhere pays no offline earnings for time spent playing here). nullopt with
// `error` set when there is no game or a file cannot be read.
std::optional<SaveCodeContent> ReadGame(IFileSystem& fs, const std::string& folder, DateTime now, bool leftNow,
                                        std::string& error);

// A pasted code or a file's text, decoded, with every file checked as the import would write
// it; nullopt with a message for the player when it is refused.
std::optional<SaveCodeContent> ReadCode(const std::string& text, std::string& error);

GameSummary Summarize(const SaveCodeContent& content);

// One line of a preview: what the code holds beside the game as it is now ("-" where the
// current game has no such upgrade, or there is no current game).
struct PreviewRow {
  std::string label, code, now;
};
// The lines every preview shows, in order: money (spelled by `money`), gems, level, merge
// level, merge objects, then each upgrade of the code.
std::vector<PreviewRow> PreviewRows(const GameSummary& code, const std::optional<GameSummary>& now,
                                    std::string (*money)(double));

struct ImportResult {
  bool done = false;      // the new game is in place (or will be, at the next launch)
  std::string message;    // what failed, for the player; empty when done
  bool keptAside = false; // the game it replaced is in backups/before-import
};

// Replaces the game in `folder` by `incoming`. The current game is written whole to
// backups/before-import first (an import that cannot keep it is refused), then every file of
// the game is replaced in one change (platform/storage/FileGroup.h): a kill at any moment
// leaves the old game or the new one. The device's own preferences stay as they are.
ImportResult ImportGame(IFileSystem& fs, const std::string& folder, const SaveCodeContent& incoming, DateTime now);

// A backup: the code in backups/<slot>.txt, or nullopt (missing, unreadable or damaged).
std::optional<SaveCodeContent> ReadBackup(IFileSystem& fs, const std::string& folder, const std::string& slot);
FsResult WriteBackup(IFileSystem& fs, const std::string& folder, const std::string& slot,
                     const SaveCodeContent& content);

// Moves the rotation on with `current`, the game as it is now: the day slot takes what the
// hour slot held once that is a day old, the hour slot what the recent one held once that is
// an hour old, and the recent slot takes `current`. Empty slots are filled with `current`.
FsResult RotateBackups(IFileSystem& fs, const std::string& folder, const SaveCodeContent& current, DateTime now);

// The name of an exported file: spoolhaven-20261223-120000.txt.
std::string ExportFileName(DateTime at);

}  // namespace transfer
}  // namespace sh
