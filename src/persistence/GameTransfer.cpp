/*
 * Moves a game between the data folder, an in-memory SaveCodeContent and save codes, with
 * GameFiles() deciding which files count and how each is treated. ReadGame collects the folder
 * into content, and ReadCode yields the same shape from text once its files pass their checks;
 * Summarize and PreviewRows only look at content. ImportGame reuses ReadGame and WriteBackup to
 * keep the old game before it commits the new one. RotateBackups goes by the exportedAt stamp
 * inside each backup, not by file times. Nothing is remembered between calls except what is on
 * disk.
 */
#include "persistence/GameTransfer.h"

#include <charconv>
#include <cstdio>

#include "persistence/GameFiles.h"
#include "platform/storage/DeferredSync.h"
#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/FileGroup.h"
#include "platform/storage/PreferenceStore.h"

namespace sh::transfer {
namespace {

constexpr const char* kLastTimeOnlineKey = "LastTimeOnline";
// The limit for reading one file equals the limit on a code's whole unpacked content, since a
// larger file could not fit in a code anyway.
constexpr size_t kMaxFileBytes = save_code::kMaxContentBytes;

std::string PathOf(const std::string& folder, const std::string& name) { return folder + "/" + name; }

using Entries = std::vector<std::pair<std::string, PreferenceStore::Value>>;

// The entries of a preference file, read the way the store reads them (a damaged file gives
// what the store would keep of it).
Entries PreferenceEntries(const std::optional<std::string>& bytes) {
  Entries entries;
  if (!bytes) return entries;
  // The store reads through a file system, so the bytes go into a scratch one; whatever Load does
  // about damaged entries happens there and not in the player's folder.
  FakeFileSystem scratch;
  scratch.SetFile("/preferences.json", *bytes);
  PreferenceStore store(scratch, "/preferences.json");
  store.Load();
  for (const auto& [key, value] : store.All()) entries.emplace_back(key, value);
  return entries;
}

// A preference file in the store's own form holding `entries`.
std::string PreferenceBytes(const Entries& entries) {
  FakeFileSystem scratch;
  PreferenceStore empty(scratch, "/preferences.json");
  // If the store cannot encode the entries, an empty object stands in, which CheckPreferences
  // accepts as a file with no entries.
  return empty.EncodedWith(entries).value_or("{}");
}

// Splits entries by IsDevicePreference: true keeps just the device's keys, false just the game's.
// ImportGame merges one half from each side, so no key can come from both.
Entries Keep(const Entries& entries, bool device) {
  Entries kept;
  for (const auto& entry : entries)
    if (IsDevicePreference(entry.first) == device) kept.push_back(entry);
  return kept;
}

// The file's content, nullopt content for a missing file; false when it cannot be read.
bool ReadIfThere(IFileSystem& fs, const std::string& path, std::optional<std::string>& content,
                 std::string& error) {
  // The newest content, a save of the last second that is not durable yet included.
  FileRead read = ReadNewest(fs, path, kMaxFileBytes);
  // A missing file counts as a successful read with no content; the caller decides whether that
  // matters, as ReadGame does for the record.
  if (read.error == ReadError::Missing) {
    content.reset();
    return true;
  }
  if (!read.content) {
    error = read.message.empty() ? path + " could not be read" : read.message;
    return false;
  }
  content = std::move(read.content);
  return true;
}

// Splits an upgrade line at its last colon, so a name may hold colons itself: "A:B: 3" gives the
// name "A:B" and level 3. The digits must run to the end of the line, so "A: 3x" and "A:" give
// nullopt, though `name` has been set by then.
std::optional<int> LevelOf(const std::string& line, std::string& name) {
  const size_t colon = line.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  name = line.substr(0, colon);
  std::string_view digits = std::string_view(line).substr(colon + 1);
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  int level = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return level;
}

}  // namespace

std::string BackupPath(const std::string& folder, const std::string& slot) {
  return folder + "/" + kBackupFolder + "/" + slot + kCodeExtension;
}

std::optional<SaveCodeContent> ReadGame(IFileSystem& fs, const std::string& folder, DateTime now,
                                        bool leftNow, std::string& error) {
  SaveCodeContent content;
  // Cut to whole seconds; this same text becomes the time of leaving when `leftNow` is set.
  content.exportedAt = DateTimeText::Format(now.WholeSeconds());
  for (const GameFile& file : GameFiles()) {
    std::optional<std::string> bytes;
    if (!ReadIfThere(fs, PathOf(folder, file.name), bytes, error)) return std::nullopt;
    // The record comes first in GameFiles(), so a folder without a game is reported before any
    // other file is read.
    if (file.kind == GameFile::Kind::Record && !bytes) {
      error = "There is no saved game to export yet.";
      return std::nullopt;
    }
    if (file.kind == GameFile::Kind::Preferences) {
      // Device keys are dropped here, so neither exports nor backups carry them. A missing
      // preference file still yields an encoded, possibly empty one.
      Entries entries = Keep(PreferenceEntries(bytes), false);
      if (leftNow) {
        // The old entry goes first, so the key is not handed to the encoder twice.
        std::erase_if(entries, [](const auto& e) { return e.first == kLastTimeOnlineKey; });
        entries.emplace_back(kLastTimeOnlineKey, content.exportedAt);
      }
      bytes = PreferenceBytes(entries);
    }
    // A missing plain file is left out of the content rather than stored as empty bytes.
    if (bytes) content.files.emplace(file.name, std::move(*bytes));
  }
  return content;
}

std::optional<SaveCodeContent> ReadCode(const std::string& text, std::string& error) {
  auto content = save_code::Decode(text, error);
  if (!content) return std::nullopt;
  bool hasRecord = false;
  for (const auto& [name, bytes] : content->files) {
    const GameFile* file = FindGameFile(name);
    // A file this version does not know: a newer game made the code, and taking it only in
    // part would lose what the newer game kept there.
    if (!file) {
      error = save_code::kNewer;
      return std::nullopt;
    }
    hasRecord = hasRecord || file->kind == GameFile::Kind::Record;
    // A kind of file without a check function passes as it is; otherwise an empty answer means the
    // bytes are sound.
    if (const std::string problem = file->check ? file->check(bytes) : ""; !problem.empty()) {
      error = "This code holds a damaged game\n(" + std::string(name) + ": " + problem + ").";
      return std::nullopt;
    }
  }
  // The time must parse as well, because RotateBackups works out a backup's age from it.
  if (!hasRecord || !DateTimeText::Parse(content->exportedAt)) {
    error = save_code::kNotACode;
    return std::nullopt;
  }
  return content;
}

GameSummary Summarize(const SaveCodeContent& content) {
  GameSummary summary;
  summary.exportedAt = content.exportedAt;
  for (const auto& [name, bytes] : content.files) {
    const GameFile* file = FindGameFile(name);
    if (!file || file->kind != GameFile::Kind::Record) continue;
    std::string error;
    const auto values = ReadRecordBytes(bytes, error);
    // An unreadable record leaves the summary at its defaults, such as level 1 and no money, with
    // only exportedAt filled in.
    if (!values) continue;
    summary.money = values->currentCoins;
    summary.gems = values->currentGems;
    summary.level = values->currentLevel;
    summary.mergeLevel = values->currentMergeLevel;
    summary.mergeObjects = values->currentMergeObjects.size();
    for (const std::string& line : values->upgradesLevels) {
      std::string upgrade;
      if (const auto level = LevelOf(line, upgrade)) summary.upgrades.emplace_back(upgrade, *level);
    }
  }
  return summary;
}

std::vector<PreviewRow> PreviewRows(const GameSummary& code, const std::optional<GameSummary>& now,
                                    std::string (*money)(double)) {
  // `field` is called only when there is a current game, so the lambdas below can take a
  // GameSummary without checking for one.
  const auto row = [&now](const char* label, const std::string& inCode, auto field) {
    return PreviewRow{label, inCode, now ? field(*now) : "-"};
  };
  const auto count = [](auto n) { return std::to_string(n); };
  std::vector<PreviewRow> rows = {
      row("Money", money(code.money), [money](const GameSummary& s) { return money(s.money); }),
      row("Gems", count(code.gems), [&](const GameSummary& s) { return count(s.gems); }),
      row("Level", count(code.level), [&](const GameSummary& s) { return count(s.level); }),
      row("Merge level", count(code.mergeLevel), [&](const GameSummary& s) { return count(s.mergeLevel); }),
      row("Merge objects", count(code.mergeObjects),
          [&](const GameSummary& s) { return count(s.mergeObjects); }),
  };
  // The code's upgrades drive the rows: one that only the current game has gets no row, and one
  // that only the code has shows "-" for now.
  for (const auto& [name, level] : code.upgrades) {
    std::string current = "-";
    if (now)
      for (const auto& [otherName, otherLevel] : now->upgrades)
        if (otherName == name) current = count(otherLevel);
    rows.push_back({name, count(level), current});
  }
  return rows;
}

ImportResult ImportGame(IFileSystem& fs, const std::string& folder, const SaveCodeContent& incoming,
                        DateTime now) {
  ImportResult result;
  std::string error;
  // Captures `error` by reference, so the message carries whatever the latest failed read put
  // there.
  const auto unreadable = [&result, &error] {
    result.message = "The current game could not be read,\nso nothing was changed: " + error;
    return result;
  };
  // The game it replaces, whole, where one tap brings it back.
  std::optional<std::string> record;
  // The front entry is the record. Without one there is no game to keep, so the import goes ahead
  // with no backup and keptAside stays false.
  if (!ReadIfThere(fs, PathOf(folder, GameFiles().front().name), record, error)) return unreadable();
  if (record) {
    // `leftNow` is false so that the copy keeps its own last time online, and undoing the import
    // restores that too.
    const auto current = ReadGame(fs, folder, now, false, error);
    const FsResult kept = current ? WriteBackup(fs, folder, kBeforeImport, *current) : FsResult::Fail(error);
    if (!kept) {
      result.message = "The current game could not be kept aside,\nso nothing was changed: " + kept.message;
      return result;
    }
    result.keptAside = true;
  }

  std::vector<FileReplacement> changes;
  for (const GameFile& file : GameFiles()) {
    const auto found = incoming.files.find(file.name);
    std::optional<std::string> bytes;
    // A file the code lacks still enters the change, with no content, so the old game's copy is
    // not passed over and mixed with the new game.
    if (found != incoming.files.end()) bytes = found->second;
    if (file.kind == GameFile::Kind::Preferences) {
      std::optional<std::string> mine;
      if (!ReadIfThere(fs, PathOf(folder, file.name), mine, error)) return unreadable();
      // Game keys come from the code and device keys from this folder. If the code says
      // WindowWidth 800 and this device has 1280, 1280 stays; if this device has none, the code's
      // 800 is still dropped.
      Entries entries = Keep(PreferenceEntries(bytes), false);
      for (auto& entry : Keep(PreferenceEntries(mine), true)) entries.push_back(std::move(entry));
      bytes = PreferenceBytes(entries);
    }
    // A newer copy of the replaced game's record (kept aside above) goes with the change.
    changes.push_back({file.name, std::move(bytes)});
  }
  // The game's files are first changed here, after all reads have succeeded; an earlier return has
  // written at most the backup.
  const CommitOutcome outcome = CommitFiles(fs, folder, changes);
  if (!outcome.committed) {
    result.message = "The game could not be replaced,\nso nothing was changed: " + outcome.message;
    return result;
  }
  result.done = true;
  return result;
}

std::optional<SaveCodeContent> ReadBackup(IFileSystem& fs, const std::string& folder,
                                          const std::string& slot) {
  FileRead read = ReadRetrying(fs, BackupPath(folder, slot), save_code::kMaxCodeBytes);
  if (!read.content) return std::nullopt;
  std::string error;
  // The reason for a refusal is dropped, so a damaged backup looks the same to callers as a
  // missing one, and RotateBackups will fill its slot again.
  return ReadCode(*read.content, error);
}

FsResult WriteBackup(IFileSystem& fs, const std::string& folder, const std::string& slot,
                     const SaveCodeContent& content) {
  const std::string dir = folder + "/" + kBackupFolder;
  if (FsResult made = fs.CreateDirectories(dir); !made) return made;
  // Decode strips whitespace, so the closing newline does not affect reading the code back.
  return AtomicWriteFile(fs, BackupPath(folder, slot), save_code::Encode(content) + "\n");
}

FsResult RotateBackups(IFileSystem& fs, const std::string& folder, const SaveCodeContent& current,
                       DateTime now) {
  // The stamp travels with a copied backup. An hour slot filled with a game 10 minutes old is
  // therefore due again after 50 minutes, not after 60.
  const auto age = [now](const std::optional<SaveCodeContent>& backup) -> std::optional<TimeSpan> {
    if (!backup) return std::nullopt;
    const auto at = DateTimeText::Parse(backup->exportedAt);
    if (!at) return std::nullopt;
    return now - *at;
  };
  // A slot is due when it is empty, old enough, or stamped ahead of the clock (a clock that
  // was wrong: its age says nothing, and waiting for it could hold the slot for years).
  const auto due = [&age](const std::optional<SaveCodeContent>& backup, double hours) {
    const auto a = age(backup);
    return !a || a->TotalHours() >= hours || a->micros < 0;
  };
  // All three are read before any write, since each older slot takes what a newer one held.
  const auto recent = ReadBackup(fs, folder, kRecent);
  const auto hour = ReadBackup(fs, folder, kHour);
  const auto day = ReadBackup(fs, folder, kDay);
  // Oldest slot first: with day 25 hours old, hour 2 hours and recent 10 minutes, day takes the
  // 2-hour game, hour the 10-minute one and recent the current one. A failed write returns at
  // once, before the slot it was copying from is overwritten.
  if (due(day, 24.0))
    if (FsResult r = WriteBackup(fs, folder, kDay, hour ? *hour : recent ? *recent : current); !r) return r;
  if (due(hour, 1.0))
    if (FsResult r = WriteBackup(fs, folder, kHour, recent ? *recent : current); !r) return r;
  // The recent slot has no age test and is replaced on every call that gets this far.
  return WriteBackup(fs, folder, kRecent, current);
}

std::string ExportFileName(DateTime at) {
  const DateTime::Civil c = at.ToCivil();
  char name[64];
  // Zero-padded fields from year to second make names sort by time; two exports within one second
  // get the same name.
  std::snprintf(name, sizeof name, "spoolhaven-%04d%02d%02d-%02d%02d%02d%s", c.year, c.month, c.day, c.hour,
                c.minute, c.second, kCodeExtension);
  return name;
}

}  // namespace sh::transfer
