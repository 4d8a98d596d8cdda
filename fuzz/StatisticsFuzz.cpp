// The statistics file's read, at thousands of inputs a second: whatever the file holds, the
// fields that are kept must write and read back unchanged, with nothing left to complain of.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/storage/StateFile.h"
#include "shell/StatisticsManager.h"

using namespace sh;

namespace {

void Check(const std::string& bytes) {
  // As the game reads the file: too large, too deep or not JSON reads as null.
  const nlohmann::json root = ParseStateText(bytes, StatisticsManager::kMaxFileBytes);
  int damaged = 0;
  const StatisticsManager::Totals first = StatisticsManager::FromJson(root, damaged);
  FUZZ_CHECK(damaged >= 0);
  const std::string written = StatisticsManager::ToJson(first).dump();
  FUZZ_CHECK(written.size() <= StatisticsManager::kMaxFileBytes);
  int again = -1;
  const StatisticsManager::Totals second = StatisticsManager::FromJson(nlohmann::json::parse(written), again);
  FUZZ_CHECK(again == 0);
  FUZZ_CHECK(second == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(fuzz::Text(data, size));
  fuzz::ForgetLogs();
  return 0;
}
