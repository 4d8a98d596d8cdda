// A pasted save code: its unwrapping (whitespace, prefix, version, checksum, base64, inflate,
// the files' framing) and the import's checks of every file it holds. Each input is tried
// three ways, so that the layers under the checksum are reached too: as pasted, with its
// checksum mended, and as the unpacked content of a code.
//
// What must hold besides no crash, hang or leak:
// - a code that decodes encodes again to a code that decodes to the same files;
// - a code the import accepts holds files that each read whole with the game's own reader
//   (the record through the save facility and its field checks, the preference store without
//   a skipped entry, the statistics without a damaged field), so an import never writes a file
//   the next launch would keep aside;
// - imported into an empty folder and exported again, it reads back the same game.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "persistence/GameFiles.h"
#include "persistence/GameTransfer.h"
#include "persistence/GameValues.h"
#include "persistence/SaveCode.h"
#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFacility.h"
#include "shell/StatisticsManager.h"

using namespace sh;

namespace {

const std::string kFolder = "/data";

std::string PathOf(const std::string& name) { return kFolder + "/" + name; }

std::optional<std::string> FileOf(const SaveCodeContent& content, const char* name) {
  const auto found = content.files.find(name);
  if (found == content.files.end()) return std::nullopt;
  return found->second;
}

// A preference file's entries as the game's own, without the device's keys: what an import
// takes from a code and an export puts into one.
nlohmann::json GameEntries(const std::optional<std::string>& bytes) {
  nlohmann::json entries = {{"ints", nlohmann::json::object()}, {"strings", nlohmann::json::object()}};
  if (!bytes) return entries;
  const nlohmann::json root = nlohmann::json::parse(*bytes, nullptr, false);
  FUZZ_CHECK(root.is_object());
  for (const char* section : {"ints", "strings"}) {
    if (!root.contains(section)) continue;
    for (const auto& [key, value] : root[section].items())
      if (!IsDevicePreference(key)) entries[section][key] = value;
  }
  return entries;
}

// The file in `fs` read as the next launch reads it: whole, nothing skipped or kept aside.
void ReadsWhole(FakeFileSystem& fs, const GameFile& file) {
  const std::string path = PathOf(file.name);
  const size_t filesBefore = fs.Files().size();
  switch (file.kind) {
    case GameFile::Kind::Record: {
      SaveFacility facility(fs);
      std::optional<nlohmann::ordered_json> record;
      facility.Load(
          path, [&record](std::optional<nlohmann::ordered_json> json, SaveResult, const std::string&) {
            record = std::move(json);
          },
          false);
      FUZZ_CHECK(record.has_value());
      std::vector<std::string> problems;
      GameValues::FromJson(*record, problems);
      FUZZ_CHECK(problems.empty());
      break;
    }
    case GameFile::Kind::Preferences: {
      PreferenceStore store(fs, path);
      store.Load();
      FUZZ_CHECK(!store.Unreadable());
      break;
    }
    case GameFile::Kind::Plain: {
      const auto bytes = fs.Content(path);
      if (!bytes) break;
      if (std::string(file.name) == StatisticsManager::kFileName) {
        int damaged = 0;
        StatisticsManager::FromJson(nlohmann::json::parse(*bytes, nullptr, false), damaged);
        FUZZ_CHECK(damaged == 0);
      } else {
        // Every other file of the game's own is read by its own check, field by field.
        FUZZ_CHECK(!file.check || file.check(*bytes).empty());
      }
      break;
    }
  }
  // A reader that skipped something keeps a copy of the file aside.
  FUZZ_CHECK(fs.Files().size() == filesBefore);
}

void CheckCode(const std::string& code) {
  std::string error;
  const auto decoded = save_code::Decode(code, error);
  FUZZ_CHECK(decoded.has_value() == error.empty());
  if (!decoded) return;
  std::string againError;
  const auto again = save_code::Decode(save_code::Encode(*decoded), againError);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->exportedAt == decoded->exportedAt);
  FUZZ_CHECK(again->files == decoded->files);

  const auto game = transfer::ReadCode(code, error);
  if (!game) return;
  FUZZ_CHECK(FileOf(*game, SaveController::kFileName).has_value());
  // Each file as the code holds it, on its own.
  for (const auto& [name, bytes] : game->files) {
    const GameFile* file = FindGameFile(name);
    FUZZ_CHECK(file != nullptr);
    FakeFileSystem alone;
    alone.SetFile(PathOf(name), bytes);
    ReadsWhole(alone, *file);
  }

  // Imported into an empty folder: the files the next launch reads.
  const DateTime now = DateTime::FromCivil({2026, 12, 24, 10, 0, 0});
  FakeFileSystem fs;
  FUZZ_CHECK(fs.CreateDirectories(kFolder));
  const transfer::ImportResult imported = transfer::ImportGame(fs, kFolder, *game, now);
  FUZZ_CHECK(imported.done);
  FUZZ_CHECK(!imported.keptAside);
  for (const GameFile& file : GameFiles()) ReadsWhole(fs, file);

  // Exported again: the same record and statistics byte for byte, the same marks.
  std::string exportError;
  const auto exported = transfer::ReadGame(fs, kFolder, now, false, exportError);
  FUZZ_CHECK(exported.has_value());
  FUZZ_CHECK(FileOf(*exported, SaveController::kFileName) == FileOf(*game, SaveController::kFileName));
  FUZZ_CHECK(FileOf(*exported, StatisticsManager::kFileName) == FileOf(*game, StatisticsManager::kFileName));
  FUZZ_CHECK(GameEntries(FileOf(*exported, "preferences.json")) == GameEntries(FileOf(*game, "preferences.json")));
  std::string readError;
  const auto readBack = transfer::ReadCode(save_code::Encode(*exported), readError);
  FUZZ_CHECK(readBack.has_value());
  const GameSummary before = transfer::Summarize(*game), after = transfer::Summarize(*readBack);
  FUZZ_CHECK(after.money == before.money && after.gems == before.gems && after.level == before.level);
  FUZZ_CHECK(after.upgrades == before.upgrades && after.mergeObjects == before.mergeObjects);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Text(data, size);
  CheckCode(text);
  // With the checksum it should have: the damage reaches the layers below it.
  const size_t checksumAt = text.rfind(':');
  CheckCode(save_code::Seal(std::string_view(text).substr(0, checksumAt)));
  // As what a code unpacks to: the framing of the files, and the files themselves.
  CheckCode(save_code::Pack(text));
  fuzz::ForgetLogs();
  return 0;
}
