// The save file's parse and field checks alone, at thousands of inputs a second: the save
// facility's read and parse, then the check of every field. What the game makes of any file
// must write and read back unchanged, and with nothing left to complain about.
#include <optional>
#include <vector>

#include "FuzzSupport.h"
#include "persistence/GameValues.h"
#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/SaveFacility.h"

using namespace sh;

namespace {

constexpr const char* kSavePath = "/data/LocalFileName";

std::optional<nlohmann::ordered_json> Load(SaveFacility& facility, SaveResult& result) {
  std::optional<nlohmann::ordered_json> loaded;
  facility.Load(
      kSavePath,
      [&](std::optional<nlohmann::ordered_json> json, SaveResult r, const std::string&) {
        loaded = std::move(json);
        result = r;
      },
      false);
  return loaded;
}

void Check(const std::string& bytes) {
  FakeFileSystem fs;
  fs.SetFile(kSavePath, bytes);
  SaveFacility facility(fs);
  SaveResult result = SaveResult::Error;
  const auto json = Load(facility, result);
  FUZZ_CHECK(json.has_value() == (result == SaveResult::Success));
  // A file that does not parse is kept aside before anything replaces it.
  if (!json && !bytes.empty()) FUZZ_CHECK(fs.Files().size() == 2);
  if (!json) return;

  std::vector<std::string> problems;
  const GameValues first = GameValues::FromJson(*json, problems);
  const nlohmann::ordered_json written = first.ToJson();
  SaveResult saved = SaveResult::Error;
  facility.Save(written, kSavePath, [&](SaveResult r, const std::string&) { saved = r; }, false);
  FUZZ_CHECK(saved == SaveResult::Success);

  const auto again = Load(facility, result);
  FUZZ_CHECK(again.has_value());
  std::vector<std::string> secondProblems;
  const GameValues second = GameValues::FromJson(*again, secondProblems);
  FUZZ_CHECK(secondProblems.empty());
  FUZZ_CHECK(second.ToJson() == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(fuzz::Text(data, size));
  fuzz::ForgetLogs();
  return 0;
}
