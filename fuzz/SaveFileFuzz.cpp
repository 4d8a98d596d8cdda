// The save file from bytes to the applied record, on the whole headless game: the save
// facility's read and parse, the controller's check of every field, the hand-over to every
// manager, the merge board and the printers, a few seconds of play and the next save.
// Besides not crashing, the game must come out of any file with sound balances, and what it
// writes next must be a record it reads back in full.
//
// A session costs some 15 to 50 ms under the sanitizers, so this target runs tens of inputs a
// second; SaveRecordFuzz covers the parse and the field checks at thousands a second.
#include <cmath>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "platform/host/headless/HeadlessBackend.h"
#include "platform/storage/DeferredSync.h"
#include "platform/storage/FakeFileSystem.h"
#include "scene/GameSession.h"

using namespace sh;

namespace {

constexpr const char* kSavePath = "/data/LocalFileName";

void Check(const std::string& bytes) {
  static HeadlessBackend backend;
  FakeFileSystem fs;
  fs.SetFile(kSavePath, bytes);
  SessionOptions options;
  options.dataDir = "/data";
  options.fileSystem = &fs;
  options.now = DateTime::FromCivil({2026, 12, 23, 12, 0, 0});
  std::string error;
  const std::unique_ptr<GameSession> game = GameSession::Create(options, backend, error);
  FUZZ_CHECK(game != nullptr);
  game->RunSeconds(0.5);

  const EconomyManager* economy = EconomyManager::Instance;
  FUZZ_CHECK(economy != nullptr);
  FUZZ_CHECK(std::isfinite(economy->currentMoney) && economy->currentMoney >= 0);
  FUZZ_CHECK(economy->currentGems >= 0);
  FUZZ_CHECK(GameManager::Instance->SpawnedPrinters.size() <=
             static_cast<size_t>(SaveController::kMaxSpawnedPrinters));

  SaveController::Instance->SaveGameValues();
  FUZZ_CHECK(SaveController::logText.find("\nError saving data") == std::string::npos);
  // The newest record, as the next launch reads it (a save of the last second not yet durable).
  const auto written = ReadNewest(fs, kSavePath, 1u << 20).content;
  FUZZ_CHECK(written.has_value());
  const auto record = nlohmann::ordered_json::parse(*written, nullptr, false);
  std::vector<std::string> problems;
  const GameValues reread = GameValues::FromJson(record, problems);
  FUZZ_CHECK(problems.empty());
  FUZZ_CHECK(reread.currentCoins == economy->currentMoney);
  FUZZ_CHECK(reread.currentGems == economy->currentGems);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(fuzz::Text(data, size));
  fuzz::ForgetLogs();
  return 0;
}
