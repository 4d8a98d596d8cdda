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

// Parses without letting an exception out; on failure `error` holds the parser's text.
std::optional<json> Parse(const std::string& text, std::string& error) {
  if (!JsonNestingWithin(text)) {
    error = "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
    return std::nullopt;
  }
  try {
    json root = json::parse(text);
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
  if (!fs_.Exists(path_)) return;
  std::string error;
  const auto text = fs_.ReadFile(path_, error, kMaxFileBytes);
  const auto root = text ? Parse(*text, error) : std::nullopt;
  if (!root) return SetAside("could not be read (" + error + ")");
  const size_t skipped = ReadEntries(*root);
  if (skipped > 0) SetAside("had " + std::to_string(skipped) + " unusable entries");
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

void PreferenceStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
  Persist();
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  Persist();
}

void PreferenceStore::Persist() {
  json root = {{"ints", json::object()}, {"strings", json::object()}};
  for (const auto& [key, value] : values_) {
    if (const int* n = std::get_if<int>(&value)) {
      root["ints"][key] = *n;
    } else {
      root["strings"][key] = std::get<std::string>(value);
    }
  }
  // Replacing bad UTF-8 keeps dump() from throwing on a text the game never meant to be odd.
  lastWrite_ = AtomicWriteFile(fs_, path_, root.dump(-1, ' ', false, json::error_handler_t::replace));
  if (lastWrite_) {
    failureLogged_ = false;
  } else if (!failureLogged_) {
    DebugLog::Log("Preferences could not be saved: " + lastWrite_.message);
    failureLogged_ = true;
  }
}

}  // namespace sh
