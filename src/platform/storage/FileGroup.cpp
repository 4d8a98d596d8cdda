#include "platform/storage/FileGroup.h"

#include <charconv>
#include <set>
#include <string_view>

#include "platform/engine/DebugLog.h"
#include "platform/storage/DeferredSync.h"

namespace sh {
namespace {

// The journal, in full:
//   spoolhaven commit 1\n
//   then per file:  file <name>\n  old <length>|absent\n<bytes>\n  new <length>|absent\n<bytes>\n
//   end <number of files>\n
// Lengths frame the bytes (which may hold anything, a scrambled record among them); the last
// line says the journal is whole.
constexpr std::string_view kHeader = "spoolhaven commit 1\n";

struct Entry {
  std::string name;
  std::optional<std::string> old;
  std::optional<std::string> now;
};

bool UsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && name.find('\n') == std::string::npos &&
         name != kCommitJournalName;
}

void AppendContent(std::string& out, std::string_view tag, const std::optional<std::string>& bytes) {
  out += tag;
  if (!bytes) {
    out += " absent\n";
    return;
  }
  out += ' ';
  out += std::to_string(bytes->size());
  out += '\n';
  out += *bytes;
  out += '\n';
}

std::string Encode(const std::vector<Entry>& entries) {
  std::string out(kHeader);
  for (const Entry& e : entries) {
    out += "file " + e.name + "\n";
    AppendContent(out, "old", e.old);
    AppendContent(out, "new", e.now);
  }
  out += "end " + std::to_string(entries.size()) + "\n";
  return out;
}

// Reads the journal's text; nullopt for anything that is not a whole journal.
class Reader {
 public:
  explicit Reader(std::string_view text) : rest_(text) {}

  bool Literal(std::string_view expected) {
    if (rest_.substr(0, expected.size()) != expected) return false;
    rest_.remove_prefix(expected.size());
    return true;
  }
  std::optional<std::string> Line() {
    const size_t end = rest_.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string line(rest_.substr(0, end));
    rest_.remove_prefix(end + 1);
    return line;
  }
  // "<tag> absent" or "<tag> <length>" followed by that many bytes and a newline.
  bool Content(std::string_view tag, std::optional<std::string>& bytes) {
    const auto line = Line();
    if (!line || line->substr(0, tag.size()) != tag || line->size() < tag.size() + 2 ||
        (*line)[tag.size()] != ' ')
      return false;
    const std::string_view value = std::string_view(*line).substr(tag.size() + 1);
    if (value == "absent") {
      bytes.reset();
      return true;
    }
    size_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error != std::errc() || end != value.data() + value.size() || length >= rest_.size()) return false;
    bytes = std::string(rest_.substr(0, length));
    rest_.remove_prefix(length);
    return Literal("\n");
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

std::optional<std::vector<Entry>> Decode(std::string_view text) {
  Reader reader(text);
  if (!reader.Literal(kHeader)) return std::nullopt;
  std::vector<Entry> entries;
  std::set<std::string> names;
  for (;;) {
    const auto line = reader.Line();
    if (!line) return std::nullopt;
    if (line->rfind("end ", 0) == 0) {
      if (*line != "end " + std::to_string(entries.size()) || !reader.AtEnd()) return std::nullopt;
      return entries;
    }
    if (line->rfind("file ", 0) != 0) return std::nullopt;
    Entry entry;
    entry.name = line->substr(5);
    if (!UsableName(entry.name) || !names.insert(entry.name).second) return std::nullopt;
    if (!reader.Content("old", entry.old) || !reader.Content("new", entry.now)) return std::nullopt;
    entries.push_back(std::move(entry));
  }
}

std::string PathOf(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// The file's content now: nullopt content with `ok` for a missing file, `ok` false when it
// exists but cannot be read.
struct Current {
  bool ok = true;
  std::optional<std::string> content;
  std::string message;
};

Current ReadCurrent(IFileSystem& fs, const std::string& path) {
  FileRead read = ReadRetrying(fs, path, kMaxCommitBytes);
  if (read.error == ReadError::Missing) return {};
  if (!read.content)
    return {false, std::nullopt, read.message.empty() ? path + " could not be read" : read.message};
  return {true, std::move(read.content), ""};
}

// Puts one file's new content in place, durably.
FsResult Replace(IFileSystem& fs, const std::string& folder, const Entry& entry) {
  const std::string path = PathOf(folder, entry.name);
  if (entry.now) return AtomicWriteFile(fs, path, *entry.now);
  if (!fs.Exists(path)) return FsResult::Ok();
  if (FsResult removed = fs.Remove(path); !removed) return removed;
  return fs.SyncDirectory(folder);
}

// Takes the finished journal away; a journal left behind is harmless (every file it names
// already holds its new content), only litter for the next launch to clear.
FsResult RemoveJournal(IFileSystem& fs, const std::string& folder) {
  if (FsResult removed = fs.Remove(PathOf(folder, kCommitJournalName)); !removed) return removed;
  return fs.SyncDirectory(folder);
}

}  // namespace

CommitOutcome CommitFiles(IFileSystem& fs, const std::string& folder,
                          const std::vector<FileReplacement>& changes) {
  CommitOutcome outcome;
  std::set<std::string> names;
  size_t total = 0;
  for (const FileReplacement& change : changes) {
    if (!UsableName(change.name) || !names.insert(change.name).second) {
      outcome.message = "not a file name for a change: \"" + change.name + "\"";
      return outcome;
    }
    total += change.bytes ? change.bytes->size() : 0;
  }
  if (total > kMaxCommitBytes) {
    outcome.message = "a change of " + std::to_string(total) + " bytes is too large";
    return outcome;
  }
  // Saves not yet durable go to their files first: the journal records each file's old
  // content, and a power cut after it must not bring back an older one that it does not know.
  if (FsResult flushed = DeferredSync::FlushFolder(fs, folder); !flushed) {
    outcome.message = "the files could not be made durable first: " + flushed.message;
    return outcome;
  }
  // An earlier change first: the files' old contents must be the ones that change left.
  if (const JournalRecovery earlier = FinishInterruptedCommit(fs, folder);
      earlier.state == JournalState::Unreadable) {
    outcome.message = "an earlier change is still unfinished: " + earlier.message;
    return outcome;
  }

  // A newer copy that an earlier run left beside a file of the change (a game killed within a
  // second of a save) follows the file's present content; should the change write that same
  // content again, the copy would read as the newest once more. It goes with the change.
  std::vector<FileReplacement> all = changes;
  for (const FileReplacement& change : changes) {
    for (int slot = 0; slot < kNewerCopies; ++slot) {
      const std::string copy = NewerCopyPath(change.name, slot);
      if (!names.count(copy) && fs.Exists(PathOf(folder, copy))) all.push_back({copy, std::nullopt});
    }
  }

  std::vector<Entry> entries;
  entries.reserve(all.size());
  for (const FileReplacement& change : all) {
    Current current = ReadCurrent(fs, PathOf(folder, change.name));
    if (!current.ok) {
      outcome.message = current.message;
      return outcome;
    }
    entries.push_back({change.name, std::move(current.content), change.bytes});
  }

  const std::string journal = PathOf(folder, kCommitJournalName);
  if (FsResult written = AtomicWriteFile(fs, journal, Encode(entries)); !written) {
    // A journal that reached its name without its folder being synced could still come back
    // after a cut; it goes, so that the change is not made behind the caller's back.
    if (fs.Exists(journal) && fs.Remove(journal)) fs.SyncDirectory(folder);
    outcome.message = written.message;
    return outcome;
  }
  outcome.committed = true;

  for (const Entry& entry : entries) {
    if (FsResult replaced = Replace(fs, folder, entry); !replaced && outcome.message.empty())
      outcome.message = replaced.message;
  }
  if (!outcome.message.empty()) {
    DebugLog::Log("A change of " + std::to_string(entries.size()) +
                  " file(s) is made but not yet in place: " + outcome.message +
                  "; it is finished at the next launch");
    return outcome;
  }
  if (FsResult removed = RemoveJournal(fs, folder); !removed) {
    outcome.message = removed.message;
    return outcome;
  }
  outcome.finished = true;
  return outcome;
}

JournalRecovery FinishInterruptedCommit(IFileSystem& fs, const std::string& folder) {
  JournalRecovery recovery;
  const std::string journal = PathOf(folder, kCommitJournalName);
  FileRead read = ReadRetrying(fs, journal, 2 * kMaxCommitBytes + (64u << 10));
  if (read.error == ReadError::Missing) return recovery;
  if (read.error == ReadError::Io || read.error == ReadError::NotRegular) {
    recovery.state = JournalState::Unreadable;
    recovery.message = read.message;
    return recovery;
  }
  const auto entries = read.content ? Decode(*read.content) : std::nullopt;
  if (!entries) {
    // Written whole or not at all, so this is damage from outside: the files are left as
    // they are, and the journal kept for a look and taken out of the way.
    const std::string aside = KeepAside(fs, journal);
    if (fs.Exists(journal)) RemoveJournal(fs, folder);
    recovery.state = JournalState::Damaged;
    recovery.message =
        journal + " is not a whole change" + (aside.empty() ? "" : "; kept a copy at " + aside);
    DebugLog::Log(recovery.message);
    return recovery;
  }
  for (const Entry& entry : *entries) {
    const Current current = ReadCurrent(fs, PathOf(folder, entry.name));
    if (!current.ok) {
      recovery.state = JournalState::Unreadable;
      recovery.message = current.message;
      return recovery;
    }
    // In place already, or saved again since the change: either way not ours to write.
    if (current.content == entry.now || current.content != entry.old) continue;
    if (FsResult replaced = Replace(fs, folder, entry); !replaced) {
      recovery.state = JournalState::Unreadable;
      recovery.message = replaced.message;
      return recovery;
    }
    recovery.replaced.push_back(entry.name);
  }
  if (FsResult removed = RemoveJournal(fs, folder); !removed)
    DebugLog::Log("The finished change's journal could not be removed: " + removed.message);
  recovery.state = JournalState::Finished;
  if (!recovery.replaced.empty())
    DebugLog::Log("Finished an interrupted change of " + std::to_string(recovery.replaced.size()) +
                  " file(s)");
  return recovery;
}

}  // namespace sh
