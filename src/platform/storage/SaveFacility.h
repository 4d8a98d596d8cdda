#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/storage/FileSystem.h"

namespace sh {

class DeferredSync;

// EmptyData: a save of a null record (nothing is written) or a load of a zero-byte file.
enum class SaveResult { Success = 0, Error = 1, EmptyData = 2 };
// "Success", "Error" or "EmptyData".
const char* SaveResultName(SaveResult result);

// Writes one record as compact ASCII JSON to a path and reads it back. Both complete
// synchronously: the completion is called before the call returns.
class SaveFacility {
 public:
  // The record is a few hundred bytes; a larger file is treated as unreadable rather
  // than parsed into a memory-hungry tree.
  static constexpr size_t kMaxFileBytes = 1u << 20;

  using SaveDone = std::function<void(SaveResult, const std::string& message)>;
  using LoadDone =
      std::function<void(std::optional<nlohmann::ordered_json>, SaveResult, const std::string& message)>;

  // With a DeferredSync, a save is in place at once (a killed game loses nothing) and durable
  // within a second (platform/storage/DeferredSync.h); without one, durable at once.
  explicit SaveFacility(IFileSystem& fs, DeferredSync* sync = nullptr) : fs_(fs), sync_(sync) {}

  // Serialises, scrambles when asked, and replaces the file atomically. A record that is
  // not an object, or holds NaN or an infinity (JSON cannot carry them), is refused with
  // Error and the old file stays.
  void Save(const nlohmann::ordered_json& record, const std::string& path, const SaveDone& done,
            bool scramble);
  // Reads the newest record (a save not yet durable included). No file: no record, Error, a
  // message naming the path. A file that does not unscramble or parse, is too large, nests
  // deeper than 64 levels or is not an object: no record, Error, the parser's text; the file
  // is kept aside first. A file that parses once its bytes that are not UTF-8 or its numbers
  // too large for a double are mended (those values turned down field by field): the record,
  // and the file kept aside. A file that cannot be read now (an I/O error that lasts through
  // a few tries, or not a regular file): no record, Error, the system's text, the file left
  // alone, and LastLoadUnreadable() true.
  void Load(const std::string& path, const LoadDone& done, bool scramble);
  // True when the last Load found a file it could not read; such a file may hold a whole
  // record, so nothing may be saved over it.
  bool LastLoadUnreadable() const { return lastLoadUnreadable_; }
  // The file the last Load read the record from (the save file, or its newer copy).
  const std::string& LastLoadSource() const { return lastLoadSource_; }
  // The system's error of the last failed Save (ENOSPC, EROFS, ...); 0 when it has none.
  int LastSaveErrno() const { return lastSaveErrno_; }
  // True when the last Load kept a copy of that file aside already.
  bool LastLoadKeptAside() const { return lastLoadKeptAside_; }
  // The bytes Save writes for `record`: refused (with `error` set) for a record that is not
  // an object or holds a number JSON cannot carry. For changes that write the record together
  // with other files (platform/storage/FileGroup.h).
  static std::optional<std::string> Encode(const nlohmann::ordered_json& record, bool scramble,
                                           std::string& error);
  // Removes the file (and a newer copy not yet durable) if it exists.
  void Delete(const std::string& path);

  // The byte scramble: each byte shifted by 1 to 255 from its position and the length.
  static std::string Scramble(std::string bytes);
  static std::string Unscramble(std::string bytes);

 private:
  IFileSystem& fs_;
  DeferredSync* sync_ = nullptr;
  bool lastLoadUnreadable_ = false;
  bool lastLoadKeptAside_ = false;
  int lastSaveErrno_ = 0;
  std::string lastLoadSource_;
};

}  // namespace sh
