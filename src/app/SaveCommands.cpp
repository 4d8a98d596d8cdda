/*
 * Runs the command-line export and import of a whole game. Both take the data folder's lock and
 * pass FolderReady before they read the game there, and hold the lock until they return. An import
 * decodes its code before it touches the folder, then shows a preview and replaces the game only
 * after a yes. Failures are reported as text on the error stream and as the returned exit code.
 */
#include "app/SaveCommands.h"

#include <cstring>
#include <string_view>

#include "persistence/GameFiles.h"
#include "persistence/GameTransfer.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/FileGroup.h"
#include "platform/storage/FileSystem.h"

namespace sh {
namespace {

// An interrupted change of the game's files is finished before they are read, as at a launch.
// Held, or the folder is not touched: a game running on it would write over an import, and
// finishing its interrupted change here would race with it.
// `whileOpen`: what the player can do instead while the game is open.
bool FolderReady(IFileSystem& fs, const std::string& folder, const DataFolderLock& lock, std::FILE* err,
                 const char* whileOpen) {
  // Busy is tested before the general lock failure because only here can the player be told to use
  // the open game instead.
  if (lock.GetState() == DataFolderLock::State::Busy) {
    std::fprintf(err, "spoolhaven: %s\n%s\n", lock.BusyMessage().c_str(), whileOpen);
    return false;
  }
  if (!lock.Usable()) {
    std::fprintf(err, "spoolhaven: the data folder %s cannot be locked now (%s); nothing was changed\n",
                 folder.c_str(), lock.Problem().c_str());
    return false;
  }
  // Runs only once the lock is held. Files left halfway through a change would mix two states, so
  // an unreadable journal stops the command.
  if (const JournalRecovery journal = FinishInterruptedCommit(fs, folder);
      journal.state == JournalState::Unreadable) {
    std::fprintf(err,
                 "spoolhaven: the game's files in %s are in the middle of a change that cannot be finished "
                 "now (%s); nothing was changed\n",
                 folder.c_str(), journal.message.c_str());
    return false;
  }
  return true;
}

// Gives the code's text, or nothing with `error` filled in.
std::optional<std::string> ReadInput(const std::string& file, std::FILE* in, std::string& error) {
  if (file != "-") {
    FileRead read = ReadRetrying(RealFileSystem(), file, save_code::kMaxCodeBytes);
    if (read.error == ReadError::TooLarge)
      error = save_code::kTooLarge;
    else if (!read.content)
      error = read.message.empty() ? "cannot read " + file : read.message;
    return std::move(read.content);
  }
  std::string text;
  char buffer[64 << 10];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    text.append(buffer, n);
    // Checked after each block, so endless piped input is given up at most one 64 KiB buffer past
    // the limit.
    if (text.size() > save_code::kMaxCodeBytes) {
      error = save_code::kTooLarge;
      return std::nullopt;
    }
  }
  return text;
}

void PrintRow(std::FILE* out, const std::string& label, const std::string& code, const std::string& now) {
  std::fprintf(out, "  %-20s %-27s %s\n", label.c_str(), code.c_str(), now.c_str());
}

// Two decimals, so 1234.5 prints as 1234.50; snprintf cuts a huge amount to fit the buffer.
std::string Money(double money) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", money);
  return text;
}

void PrintPreview(std::FILE* out, const GameSummary& code, const std::optional<GameSummary>& now) {
  PrintRow(out, "", "In the code", "Now");
  PrintRow(out, "Exported", code.exportedAt, "");
  for (const transfer::PreviewRow& row : transfer::PreviewRows(code, now, Money)) PrintRow(out, row.label, row.code, row.now);
}

}  // namespace

int RunExport(const SaveCommand& command, std::FILE* out, std::FILE* err) {
  IFileSystem& fs = RealFileSystem();
  const DataFolderLock lock(fs, command.dataFolder);
  if (!FolderReady(fs, command.dataFolder, lock, err,
                   "The open game exports itself: Settings, then Saves, then \"Copy code\" or \"Save file\"."))
    return 1;
  std::string error;
  const auto game = transfer::ReadGame(fs, command.dataFolder, command.now, false, error);
  if (!game) {
    std::fprintf(err, "spoolhaven: %s (data folder %s)\n", error.c_str(), command.dataFolder.c_str());
    return 1;
  }
  const std::string code = save_code::Encode(*game) + "\n";
  if (command.file == "-") {
    std::fputs(code.c_str(), out);
    // The text may still sit in the stream's buffer, so the flush is what reveals a full disk or a
    // closed pipe.
    return std::fflush(out) == 0 ? 0 : 1;
  }
  if (const FsResult written = AtomicWriteFile(fs, command.file, code); !written) {
    std::fprintf(err, "spoolhaven: the code could not be written: %s\n", written.message.c_str());
    return 1;
  }
  // Printed only when the code went to a file; with "-" the output stream carries the code and
  // nothing else.
  std::fprintf(out, "Exported the game of %s to %s\n", command.dataFolder.c_str(), command.file.c_str());
  return 0;
}

int RunImport(const SaveCommand& command, std::FILE* in, std::FILE* out, std::FILE* err) {
  std::string error;
  const auto text = ReadInput(command.file, in, error);
  // When the input could not be read, ReadCode is skipped and `error` keeps ReadInput's message.
  const auto incoming = text ? transfer::ReadCode(*text, error) : std::nullopt;
  if (!incoming) {
    // Ends the reason with a full stop if it lacks one, so that "cannot read x" is followed by
    // "Nothing was changed." as a separate sentence.
    if (!error.empty() && error.back() != '.') error += '.';
    std::fprintf(err, "spoolhaven: %s Nothing was changed.\n", error.c_str());
    return 4;
  }
  IFileSystem& fs = RealFileSystem();
  // Comes before the lock, which is taken on this folder; a first import may find no folder yet.
  if (const FsResult made = fs.CreateDirectories(command.dataFolder); !made) {
    std::fprintf(err, "spoolhaven: data folder %s cannot be created: %s\n", command.dataFolder.c_str(),
                 made.message.c_str());
    return 1;
  }
  const DataFolderLock lock(fs, command.dataFolder);
  if (!FolderReady(fs, command.dataFolder, lock, err,
                   "The open game imports too: Settings, then Saves, then \"Paste code\" or \"Open file\"."))
    return 1;
  // A failure here does not stop the import: `current` stays empty and the preview is built
  // without a present game to compare.
  const auto current = transfer::ReadGame(fs, command.dataFolder, command.now, false, error);
  std::fprintf(out, "The game in %s:\n", command.file == "-" ? "the code" : command.file.c_str());
  PrintPreview(out, transfer::Summarize(*incoming),
               current ? std::optional<GameSummary>(transfer::Summarize(*current)) : std::nullopt);
  if (!command.yes) {
    std::fprintf(out, "Replace the game in %s with it? [y/N] ", command.dataFolder.c_str());
    std::fflush(out);
    // The code came on standard input: the answer cannot come from there too.
    char answer[16] = "";
    // The test for "-" comes first, so nothing more is read from a stream already used up by the
    // code. Otherwise only the first character counts: "y" and "Yes" go on, while an empty line or
    // the end of input means no.
    if (command.file == "-" || !std::fgets(answer, sizeof answer, in) ||
        (answer[0] != 'y' && answer[0] != 'Y')) {
      std::fprintf(out, "\nNothing was changed%s.\n",
                   command.file == "-" ? " (--yes imports a code read from standard input)" : "");
      return 4;
    }
  }
  // The lock taken above is still held, so the folder that was previewed is the one replaced.
  const transfer::ImportResult result = transfer::ImportGame(fs, command.dataFolder, *incoming, command.now);
  if (!result.done) {
    std::fprintf(err, "spoolhaven: %s\n", result.message.c_str());
    return 1;
  }
  std::fprintf(out, "Imported into %s.", command.dataFolder.c_str());
  if (result.keptAside)
    std::fprintf(out, " The game it replaced is kept in %s.",
                 transfer::BackupPath(command.dataFolder, transfer::kBeforeImport).c_str());
  std::fprintf(out, "\n");
  return 0;
}

}  // namespace sh
