#include "platform/storage/PreferenceStore.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/engine/DebugLog.h"
#include "platform/storage/JsonLimits.h"

namespace sh {
namespace {

using nlohmann::json;

std::optional<int> AsInt(const json& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<unsigned long long>();
    return n <= static_cast<unsigned long long>(INT_MAX) ? std::optional<int>(static_cast<int>(n))
                                                         : std::nullopt;
  }
  if (value.is_number_integer()) {
    const auto n = value.get<long long>();
    return n >= INT_MIN && n <= INT_MAX ? std::optional<int>(static_cast<int>(n)) : std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> AsText(const json& value) {
  if (!value.is_string() || value.get_ref<const std::string&>().size() > PreferenceStore::kMaxTextBytes)
    return std::nullopt;
  return value.get<std::string>();
}

// One section of the file and how an entry of it becomes a value.
struct Section {
  const char* name;
  std::optional<PreferenceStore::Value> (*read)(const json&);
};
constexpr Section kSections[] = {
    {"ints", [](const json& v) -> std::optional<PreferenceStore::Value> { return AsInt(v); }},
    {"strings", [](const json& v) -> std::optional<PreferenceStore::Value> { return AsText(v); }},
};

// Parses without letting an exception out; on failure `error` holds the parser's text. A byte
// that is not UTF-8 or a number out of range is mended first (`mended` counts them), so one
// such value costs its own entry rather than every reward mark in the file.
std::optional<json> Parse(const std::string& text, std::string& error, int& mended) {
  if (!JsonNestingWithin(text)) {
    error = "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
    return std::nullopt;
  }
  try {
    json root = json::parse(MendJsonText(text, mended));
    if (root.is_object()) return root;
    error = std::string("the top level is ") + root.type_name() + ", not an object";
  } catch (const json::exception& e) {
    error = e.what();
  }
  return std::nullopt;
}

}  // namespace

PreferenceStore::PreferenceStore(IFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

void PreferenceStore::Load() {
  values_.clear();
  unreadable_ = false;
  const FileRead read = ReadRetrying(fs_, path_, kMaxFileBytes);
  if (read.error == ReadError::Missing) return;
  if (read.error == ReadError::Io || read.error == ReadError::NotRegular) {
    // The file may hold every reward mark; an empty store written over it would pay them
    // all again. Nothing is written until a later launch reads it.
    unreadable_ = true;
    DebugLog::Log("Preferences file " + path_ + " could not be read now (" + read.message +
                  "); it is left as it is and nothing is written to it");
    return;
  }
  std::string error = read.message;
  int mended = 0;
  const auto root = read.content ? Parse(*read.content, error, mended) : std::nullopt;
  if (!root) return SetAside("could not be read (" + error + ")");
  const size_t skipped = ReadEntries(*root);
  if (skipped > 0 || mended > 0)
    SetAside("had " + std::to_string(skipped) + " unusable entries and " + std::to_string(mended) +
             " kind(s) of damage mended");
}

size_t PreferenceStore::ReadEntries(const nlohmann::json& root) {
  size_t skipped = 0;
  for (const auto& [name, section] : root.items()) {
    const auto known = std::find_if(std::begin(kSections), std::end(kSections),
                                    [&wanted = name](const Section& s) { return wanted == s.name; });
    if (known == std::end(kSections) || !section.is_object()) {
      skipped += section.is_object() ? section.size() : 1;
      continue;
    }
    for (const auto& [key, raw] : section.items()) {
      auto value = known->read(raw);
      const bool fits = key.size() <= kMaxKeyBytes && values_.size() < kMaxKeys && !values_.count(key);
      if (value && fits) {
        values_.emplace(key, std::move(*value));
      } else {
        ++skipped;
      }
    }
  }
  return skipped;
}

// The file is copied aside before the next set replaces it, so whatever could not be read
// can still be looked at; the store goes on with what was usable.
void PreferenceStore::SetAside(const std::string& why) {
  const std::string aside = KeepAside(fs_, path_);
  const std::string kept = aside.empty() ? "a copy could not be kept" : "kept a copy at " + aside;
  DebugLog::Log("Preferences file " + path_ + " " + why + "; " + kept);
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.count(key) > 0; }

int PreferenceStore::GetInt(const std::string& key, int fallback) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return fallback;
  const int* const value = std::get_if<int>(&found->second);
  return value ? *value : fallback;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return fallback;
  const std::string* const value = std::get_if<std::string>(&found->second);
  return value ? *value : fallback;
}

bool PreferenceStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
  return Persist();
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  return Persist();
}

bool PreferenceStore::SetDurably(const std::vector<std::pair<std::string, Value>>& entries) {
  std::map<std::string, Value> before = values_;
  for (const auto& [key, value] : entries) values_[key] = value;
  if (Persist()) return true;
  // Not recorded, so not done: the store goes back to what it held, on disk as well where
  // the failed write got as far as replacing the file (a failed folder sync).
  values_ = std::move(before);
  const FsResult failure = lastWrite_;
  Persist();
  lastWrite_ = failure;
  return false;
}

std::string PreferenceStore::Encode(const std::map<std::string, Value>& values) {
  json root = {{"ints", json::object()}, {"strings", json::object()}};
  for (const auto& [key, value] : values) {
    if (const int* n = std::get_if<int>(&value)) {
      root["ints"][key] = *n;
    } else {
      root["strings"][key] = std::get<std::string>(value);
    }
  }
  // Replacing bad UTF-8 keeps dump() from throwing on a text the game never meant to be odd.
  return root.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<std::string> PreferenceStore::EncodedWith(
    const std::vector<std::pair<std::string, Value>>& entries) const {
  if (unreadable_) return std::nullopt;
  std::map<std::string, Value> values = values_;
  for (const auto& [key, value] : entries) values[key] = value;
  return Encode(values);
}

void PreferenceStore::Adopt(const std::vector<std::pair<std::string, Value>>& entries) {
  for (const auto& [key, value] : entries) values_[key] = value;
}

bool PreferenceStore::Persist() {
  if (unreadable_) {
    lastWrite_ =
        FsResult::Fail("not written: " + path_ + " could not be read at the start, and may hold more");
    return false;
  }
  lastWrite_ = AtomicWriteFile(fs_, path_, Encode(values_));
  if (lastWrite_) {
    failureLogged_ = false;
  } else if (!failureLogged_) {
    DebugLog::Log("Preferences could not be saved: " + lastWrite_.message);
    failureLogged_ = true;
  }
  return static_cast<bool>(lastWrite_);
}

}  // namespace sh
