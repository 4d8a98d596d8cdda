/*
 * Converts the saved record to a JSON object and back. Reading starts from new-game values and
 * hands one FieldReader, which holds the JSON and the problem list, to a helper for each field. A
 * helper stores a value only after it passes the type and range checks, and otherwise adds a note.
 * SaveController copies the file aside when there are notes, so a new kind of note also causes
 * that copy.
 */
#include "persistence/GameValues.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace sh {
namespace {

using Json = nlohmann::ordered_json;

// A whole number in [min, max]; a float with no fraction counts, as other writers emit them.
std::optional<int> WholeNumber(const Json& value, long long min, long long max) {
  long long n = 0;
  // Tested first because is_number_integer() is also true for unsigned values, and one above the
  // long long maximum would turn negative in the cast.
  if (value.is_number_unsigned()) {
    const auto u = value.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
    n = static_cast<long long>(u);
  } else if (value.is_number_integer()) {
    n = value.get<long long>();
  } else if (value.is_number_float()) {
    const double d = value.get<double>();
    // The range is checked before the cast, since converting a double that does not fit is
    // undefined. 3.0 passes as 3, while 3.5 is refused.
    if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(min) ||
        d > static_cast<double>(max))
      return std::nullopt;
    n = static_cast<long long>(d);
  } else {
    return std::nullopt;
  }
  if (n < min || n > max) return std::nullopt;
  return static_cast<int>(n);
}

// The float's shortest decimal text read back as a double, so 0.7 in the file is written
// back as 0.7 and not as 0.699999988079071.
double FloatAsWritten(float value) {
  char text[32];
  // to_chars writes no terminator, so one byte is held back for the '\0' that strtod needs.
  const auto [end, ec] = std::to_chars(text, text + sizeof text - 1, value);
  if (ec != std::errc()) return static_cast<double>(value);
  *end = '\0';
  return std::strtod(text, nullptr);
}

// Holds references only, so the record and the problem list must outlive it; both belong to the
// caller of FromJson.
class FieldReader {
 public:
  FieldReader(const Json& record, std::vector<std::string>& problems)
      : record_(record), problems_(problems) {}

  // The field's value, or null with a note when it is missing.
  const Json* Field(const char* key) {
    const auto it = record_.find(key);
    if (it != record_.end()) return &*it;
    Note(key, "missing");
    return nullptr;
  }
  void Note(const std::string& where, const std::string& what) { problems_.push_back(where + ": " + what); }

 private:
  const Json& record_;
  std::vector<std::string>& problems_;
};

void ReadMusicVolume(FieldReader& in, GameValues& out) {
  const Json* v = in.Field("musicVolume");
  if (!v) return;
  // NAN stands for any value that is not a number, so the one finite test below refuses both
  // cases.
  const double d = v->is_number() ? v->get<double>() : NAN;
  if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max())
    out.musicVolume = static_cast<float>(d);
  else
    in.Note("musicVolume", "expected a finite number");
}

void ReadVibration(FieldReader& in, GameValues& out) {
  const Json* v = in.Field("vibration");
  if (!v) return;
  if (v->is_boolean())
    out.vibration = v->get<bool>();
  else
    in.Note("vibration", "expected true or false");
}

// On a missing or refused value `out` is left alone and so keeps its default.
void ReadInt(FieldReader& in, const char* key, long long min, long long max, int& out) {
  const Json* v = in.Field(key);
  if (!v) return;
  if (const auto n = WholeNumber(*v, min, max))
    out = *n;
  else
    in.Note(key, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
}

void ReadCoins(FieldReader& in, GameValues& out) {
  const Json* v = in.Field("currentCoins");
  if (!v) return;
  const double d = v->is_number() ? v->get<double>() : NAN;
  if (std::isfinite(d) && d >= 0)
    out.currentCoins = d;
  else
    in.Note("currentCoins", "expected a finite number of 0 or more");
}

// Reads the entries of a list up to `cap`, dropping each entry `take` refuses.
template <class Take>
void ReadList(FieldReader& in, const char* key, size_t cap, Take take) {
  // `take` both checks and stores an entry, returning false to refuse it. Notes give the position
  // in the file: [3, "x", 5] keeps 3 and 5 and notes entry [1].
  const Json* v = in.Field(key);
  if (!v) return;
  if (!v->is_array()) return in.Note(key, "expected a list");
  if (v->size() > cap) in.Note(key, "only the first " + std::to_string(cap) + " entries are read");
  for (size_t i = 0; i < v->size() && i < cap; ++i)
    if (!take((*v)[i])) in.Note(std::string(key) + "[" + std::to_string(i) + "]", "dropped");
}

}  // namespace

// ordered_json keeps insertion order, so these lines set the order in the file. Each key must
// match the one FromJson reads, or the field loads as missing.
Json GameValues::ToJson() const {
  Json record = Json::object();
  record["musicVolume"] = FloatAsWritten(musicVolume);
  record["vibration"] = vibration;
  record["upgradesLevels"] = upgradesLevels;
  record["currentLevel"] = currentLevel;
  record["currentCoins"] = currentCoins;
  record["currentGems"] = currentGems;
  record["currentMergeObjects"] = currentMergeObjects;
  record["currentMergeLevel"] = currentMergeLevel;
  return record;
}

GameValues GameValues::FromJson(const Json& record, std::vector<std::string>& problems) {
  GameValues values;
  if (!record.is_object()) {
    problems.push_back("the record is not an object");
    return values;
  }
  FieldReader in(record, problems);
  constexpr long long kIntMax = std::numeric_limits<int>::max();
  ReadMusicVolume(in, values);
  ReadVibration(in, values);
  ReadList(in, "upgradesLevels", kMaxLevelLines, [&](const Json& line) {
    // The type test comes first because get_ref throws on a value that is not a string.
    if (!line.is_string() || line.get_ref<const std::string&>().size() > kMaxLevelLineBytes) return false;
    values.upgradesLevels.push_back(line.get<std::string>());
    return true;
  });
  ReadInt(in, "currentLevel", 1, kMaxPlayerLevel, values.currentLevel);
  ReadCoins(in, values);
  ReadInt(in, "currentGems", 0, kIntMax, values.currentGems);
  ReadList(in, "currentMergeObjects", kMaxMergeObjects, [&](const Json& level) {
    // Only the int range is checked here; SaveController later drops levels beyond the catalogue.
    const auto n = WholeNumber(level, 1, kIntMax);
    if (n) values.currentMergeObjects.push_back(*n);
    return n.has_value();
  });
  ReadInt(in, "currentMergeLevel", 1, kIntMax, values.currentMergeLevel);
  return values;
}

}  // namespace sh
