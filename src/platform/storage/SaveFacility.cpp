/*
 * Turns a JSON record into the bytes of a save file and back, and reports each save or load
 * through a callback that runs before the call returns. Saving checks and encodes the record,
 * scrambles it if asked, then writes through the deferred sync object when there is one and
 * atomically otherwise. Loading takes the content ReadNewest picks, unscrambles, mends and parses
 * it, and sets the source file aside when it is damaged. The scramble flag must match on both
 * sides, since nothing in the file records it.
 */
#include "platform/storage/SaveFacility.h"

#include <cmath>
#include <utility>
#include <vector>

#include "platform/engine/DebugLog.h"
#include "platform/storage/DeferredSync.h"
#include "platform/storage/JsonLimits.h"

namespace sh {
namespace {

using nlohmann::ordered_json;

struct Outcome {
  SaveResult result;
  std::string message;
  int error = 0;
};

struct ResultName {
  SaveResult result;
  const char* name;
};
constexpr ResultName kResultNames[] = {
    {SaveResult::Success, "Success"}, {SaveResult::Error, "Error"}, {SaveResult::EmptyData, "EmptyData"}};

// Walks the tree with its own stack instead of recursion, so a deeply nested record uses heap and
// not call stack. The visiting order does not matter for a yes or no answer.
bool AllFinite(const ordered_json& record) {
  std::vector<const ordered_json*> pending{&record};
  while (!pending.empty()) {
    const ordered_json* value = pending.back();
    pending.pop_back();
    if (value->is_number_float() && !std::isfinite(value->get<double>())) return false;
    if (value->is_structured())
      for (const auto& child : *value) pending.push_back(&child);
  }
  return true;
}

// JSON has no NaN or infinity: nlohmann would write null, and the next load would find the
// value gone. Returns the JSON pointer of the first such number. The pointers are only
// spelled out once one is known to be there: every save checks a list of up to 20 000
// merge objects, and a text per entry made saving cost more with every object.
std::optional<std::string> FindNonFinite(const ordered_json& record) {
  if (AllFinite(record)) return std::nullopt;
  // Same walk, but each entry carries its path: in {"a":[1,inf]} the infinity is reported as /a/1.
  std::vector<std::pair<const ordered_json*, std::string>> pending{{&record, ""}};
  while (!pending.empty()) {
    // Copied, not referenced, because the pop on the next line destroys the entry.
    const auto [value, where] = pending.back();
    pending.pop_back();
    if (value->is_number_float() && !std::isfinite(value->get<double>())) return where.empty() ? "/" : where;
    if (value->is_object()) {
      for (const auto& [key, child] : value->items()) pending.emplace_back(&child, where + "/" + key);
    } else if (value->is_array()) {
      for (size_t i = 0; i < value->size(); ++i)
        pending.emplace_back(&(*value)[i], where + "/" + std::to_string(i));
    }
  }
  return std::nullopt;
}

// A shift of 1 to 255, never 0, so every byte of a scrambled file differs from the plain one.
unsigned char Shift(size_t position, size_t length) {
  // For a length of 10, position 0 gives 10 % 255 + 1 = 11 and position 9 gives 73 % 255 + 1 = 74.
  // The length enters every shift, so both directions must use the same one.
  return static_cast<unsigned char>((position * 7 + length) % 255 + 1);
}

Outcome Write(IFileSystem& fs, DeferredSync* sync, const ordered_json& record, const std::string& path,
             bool scramble) {
  // A null record gets its own result and never reaches the disk, so the existing save stays. Any
  // other record that is not an object is refused by Encode as an error.
  if (record.is_null()) return {SaveResult::EmptyData, "Nothing to save to " + path};
  std::string error;
  const auto bytes = SaveFacility::Encode(record, scramble, error);
  if (!bytes) return {SaveResult::Error, "Not saved to " + path + ": " + error};
  const FsResult written = sync ? sync->Write(path, *bytes) : AtomicWriteFile(fs, path, *bytes);
  return written ? Outcome{SaveResult::Success, ""} : Outcome{SaveResult::Error, written.message, written.error};
}

// Gives back only objects; a file holding [] fails with a message naming its type. The count in
// mended can be above zero even when parsing then fails, so the caller has to look at the record
// as well.
std::optional<ordered_json> Parse(const std::string& text, std::string& error, int& mended) {
  if (!JsonNestingWithin(text)) {
    error = "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
    return std::nullopt;
  }
  try {
    ordered_json record = ordered_json::parse(MendJsonText(text, mended));
    if (record.is_object()) return record;
    error = std::string("the top level is ") + record.type_name() + ", not an object";
  } catch (const ordered_json::exception& e) {
    error = e.what();
  }
  return std::nullopt;
}

// Copied aside before the next save replaces it, so a player's progress that we failed to
// read is never silently thrown away.
void SetAside(IFileSystem& fs, const std::string& path, const std::string& why) {
  const std::string aside = KeepAside(fs, path);
  DebugLog::Log("Save file " + path + " " + why + "; " +
                (aside.empty() ? "a copy could not be kept" : "kept a copy at " + aside));
}

}  // namespace

std::optional<std::string> SaveFacility::Encode(const ordered_json& record, bool scramble,
                                                std::string& error) {
  if (!record.is_object()) {
    error = std::string("the record is ") + record.type_name() + ", not an object";
    return std::nullopt;
  }
  if (const auto where = FindNonFinite(record)) {
    error = *where + " is not a finite number";
    return std::nullopt;
  }
  std::string bytes;
  try {
    bytes = record.dump(-1, ' ', true, ordered_json::error_handler_t::replace);
  } catch (const ordered_json::exception& e) {
    error = e.what();
    return std::nullopt;
  }
  return scramble ? Scramble(std::move(bytes)) : bytes;
}

const char* SaveResultName(SaveResult result) {
  for (const auto& entry : kResultNames)
    if (entry.result == result) return entry.name;
  return "Error";
}

void SaveFacility::Save(const nlohmann::ordered_json& record, const std::string& path, const SaveDone& done,
                        bool scramble) {
  const Outcome outcome = Write(fs_, sync_, record, path, scramble);
  // Set before the callback so that it can already ask for the error number; 0 after a success or
  // a record refused before writing.
  lastSaveErrno_ = outcome.error;
  done(outcome.result, outcome.message);
}

void SaveFacility::Load(const std::string& path, const LoadDone& done, bool scramble) {
  // Both flags describe this load only, so they are cleared before any of the early returns below.
  lastLoadUnreadable_ = false;
  lastLoadKeptAside_ = false;
  std::string source;
  FileRead read = ReadNewest(fs_, path, kMaxFileBytes, &source);
  lastLoadSource_ = source;
  if (read.error == ReadError::Missing) return done(std::nullopt, SaveResult::Error, "No file at " + path);
  if (read.error == ReadError::Io || read.error == ReadError::NotRegular) {
    // Says nothing about the record in it: the file stays exactly as it is, and the caller
    // hears that it must not be saved over.
    lastLoadUnreadable_ = true;
    const std::string tries =
        read.error == ReadError::Io ? " (" + std::to_string(kReadAttempts) + " tries)" : "";
    DebugLog::Log("Save file " + path + " could not be read now" + tries + ": " + read.message +
                  "; it is left as it is");
    return done(std::nullopt, SaveResult::Error, read.message);
  }
  // Of the read errors only TooLarge is left here. That is a lasting fact about the file, unlike
  // an I/O error, so it is set aside. The file meant is source, the one actually read, which need
  // not be path.
  if (!read.content) {
    SetAside(fs_, source, "could not be read (" + read.message + ")");
    lastLoadKeptAside_ = true;
    return done(std::nullopt, SaveResult::Error, read.message);
  }
  std::string bytes = std::move(*read.content);
  // Tested before parsing, so an empty file is reported as EmptyData and not as a parse error, and
  // no copy is kept.
  if (bytes.empty()) return done(std::nullopt, SaveResult::EmptyData, "The file at " + path + " is empty");
  if (scramble) bytes = Unscramble(std::move(bytes));
  std::string error;
  int mended = 0;
  auto record = Parse(bytes, error, mended);
  // A mended record still loads as a success: {"a":1e400} arrives with a as null, and the file
  // with the original number is set aside first.
  if (!record || mended > 0) {
    SetAside(fs_, source,
             record ? "had " + std::to_string(mended) + " kind(s) of damage mended (bytes that are not UTF-8, numbers out of range)"
                    : "could not be read (" + error + ")");
    lastLoadKeptAside_ = true;
  }
  if (!record) return done(std::nullopt, SaveResult::Error, error);
  done(std::move(record), SaveResult::Success, "");
}

void SaveFacility::Delete(const std::string& path) {
  // Comes before the check for files, so it also happens when nothing is on disk yet.
  if (sync_) sync_->Discard(path);
  std::vector<std::string> files;
  // The save may exist under its own name and two newer-copy names. Absent ones are left out, so a
  // missing copy is not taken for a failed removal.
  for (const std::string& file : {path, NewerCopyPath(path, 0), NewerCopyPath(path, 1)})
    if (fs_.Exists(file)) files.push_back(file);
  if (files.empty()) return;
  // Starts as ok and then acts as a chain: the first failed removal stops the later ones and the
  // folder sync, and its message is the one logged. The caller is not told.
  FsResult removed;
  for (const std::string& file : files)
    if (removed) removed = fs_.Remove(file);
  if (removed) removed = fs_.SyncDirectory(ParentFolder(path));
  if (!removed) DebugLog::Log("Save file could not be deleted: " + removed.message);
}

// Adds each byte's shift modulo 256 and keeps the length. For {} the length is 2, so the shifts
// are 3 and 10, and the bytes 123 and 125 become 126 and 135.
std::string SaveFacility::Scramble(std::string bytes) {
  const size_t length = bytes.size();
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) + Shift(i, length));
  return bytes;
}

// Subtracts the same shifts, which works only on the complete file: losing one byte at the end
// changes the length and with it the shift of every byte that remains.
std::string SaveFacility::Unscramble(std::string bytes) {
  const size_t length = bytes.size();
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) - Shift(i, length));
  return bytes;
}

}  // namespace sh
