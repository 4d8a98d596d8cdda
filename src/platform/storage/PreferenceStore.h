#pragma once
#include <cstddef>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/storage/FileSystem.h"

namespace sh {

// A small key/value store of integers and texts, kept in one JSON file and written
// atomically at every set. A damaged file is kept aside and the store keeps every entry it
// can read (one bad byte or number costs that entry, not the file); one that does not parse
// at all starts the store empty;
// a failed write keeps the value in memory, is logged once, and is retried at the next set.
// A file that cannot be read at the load (an I/O error through a few tries, or not a
// regular file) is different: it may be whole, so the store starts empty and writes
// nothing at all, and every set reports failure.
// The file is {"ints":{key:int,...},"strings":{key:text,...}}.
class PreferenceStore {
 public:
  using Value = std::variant<int, std::string>;

  // Limits on what Load accepts, so a hostile file cannot exhaust memory. Entries beyond
  // them (and entries of the wrong type) are skipped, the file is kept aside, the rest kept.
  static constexpr size_t kMaxFileBytes = 1u << 20;
  static constexpr size_t kMaxKeys = 1024;
  static constexpr size_t kMaxKeyBytes = 256;
  static constexpr size_t kMaxTextBytes = 16u << 10;

  PreferenceStore(IFileSystem& fs, std::string path);
  // Reads the file; a missing file is an empty store.
  void Load();

  bool HasKey(const std::string& key) const;
  int GetInt(const std::string& key, int fallback = 0) const;
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  // Each returns true when the value is durable on the device.
  bool SetInt(const std::string& key, int value);
  bool SetString(const std::string& key, const std::string& value);
  // Sets all the entries in one write and returns true once they are durable; otherwise
  // none of them is set, in memory or on the device. For marks that must be recorded
  // before what they mark is done.
  bool SetDurably(const std::vector<std::pair<std::string, Value>>& entries);

  // The file's bytes with `entries` set on top of the store, for a change that writes them
  // together with other files (platform/storage/FileGroup.h); nullopt when the store writes
  // nothing (its file could not be read). The store itself is not changed.
  std::optional<std::string> EncodedWith(const std::vector<std::pair<std::string, Value>>& entries) const;
  // Takes entries that such a change has made durable into memory, without writing.
  void Adopt(const std::vector<std::pair<std::string, Value>>& entries);

  const std::map<std::string, Value>& All() const { return values_; }
  const std::string& Path() const { return path_; }
  // Result of the last write.
  const FsResult& LastWrite() const { return lastWrite_; }
  // True when the file could not be read at the last Load, so nothing is written to it.
  bool Unreadable() const { return unreadable_; }

 private:
  bool Persist();
  static std::string Encode(const std::map<std::string, Value>& values);
  // Adds the usable entries of a parsed file; returns how many were skipped.
  size_t ReadEntries(const nlohmann::json& root);
  void SetAside(const std::string& why);
  IFileSystem& fs_;
  std::string path_;
  std::map<std::string, Value> values_;
  FsResult lastWrite_;
  bool failureLogged_ = false;
  bool unreadable_ = false;
};

}  // namespace sh
