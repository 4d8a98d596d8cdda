// workshop.json's read, at thousands of inputs a second, against the shipped rules: whatever
// the file holds, what the game keeps of it writes and reads back unchanged with nothing left
// to complain of, and never holds more perks than its blueprints paid for.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/storage/StateFile.h"
#include "scene/WorkshopConfig.h"
#include "workshop/WorkshopState.h"

using namespace sh;

namespace {

const workshop::Rules& ShippedRules() {
  static const workshop::Rules rules = ReadWorkshopRules(GameConfig::Load(SPOOLHAVEN_ASSET_DIR "/game.json"));
  return rules;
}

void Check(const std::string& bytes) {
  const workshop::Rules& rules = ShippedRules();
  // As the game reads the file: too large, too deep or not JSON reads as null.
  const nlohmann::json root = ParseStateText(bytes, workshop::kMaxStateFileBytes);
  int damaged = 0;
  const workshop::State first = workshop::FromJson(root, &rules, 8, damaged);
  FUZZ_CHECK(damaged >= 0);
  FUZZ_CHECK(first.workshop >= 1 && first.blueprints >= 0);
  FUZZ_CHECK(first.Spent(rules) <= first.blueprints);
  const std::string written = workshop::ToJson(first).dump();
  FUZZ_CHECK(written.size() <= workshop::kMaxStateFileBytes);
  int again = -1;
  const workshop::State second = workshop::FromJson(nlohmann::json::parse(written), &rules, 8, again);
  FUZZ_CHECK(again == 0);
  FUZZ_CHECK(second == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(fuzz::Text(data, size));
  fuzz::ForgetLogs();
  return 0;
}
