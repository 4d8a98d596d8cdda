// The statistics file's read, at thousands of inputs a second: whatever the file holds, the
// fields that are kept must write and read back unchanged, with nothing left to complain of.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/storage/JsonLimits.h"
#include "shell/StatisticsManager.h"

using namespace sh;

namespace {

void Check(const std::string& bytes) {
  if (bytes.size() > StatisticsManager::kMaxFileBytes || !JsonNestingWithin(bytes)) return;
  const nlohmann::json root = nlohmann::json::parse(bytes, nullptr, false);
  int damaged = 0;
  const StatisticsManager::Totals first =
      StatisticsManager::FromJson(root.is_discarded() ? nlohmann::json() : root, damaged);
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
