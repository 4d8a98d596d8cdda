// The goals file's read, at thousands of inputs a second: whatever goals.json holds, the fields
// that are kept must write and read back unchanged, with nothing left to complain of, and the
// ids within their limits.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "goals/GoalsManager.h"
#include "goals/GoalsState.h"
#include "platform/storage/StateFile.h"

using namespace sh;

namespace {

void Check(const std::string& bytes) {
  // As the game reads the file: too large, too deep or not JSON reads as null.
  const nlohmann::json root = ParseStateText(bytes, GoalsManager::kMaxFileBytes);
  int damaged = 0;
  const GoalsState first = GoalsState::FromJson(root, damaged);
  FUZZ_CHECK(damaged >= 0);
  FUZZ_CHECK(first.claimed.size() <= GoalsState::kMaxIds && first.reached.size() <= GoalsState::kMaxIds);
  FUZZ_CHECK(first.turboSeconds >= 0 && first.turboSeconds <= GoalsState::kMaxTurboSeconds);
  const std::string written = first.ToJson().dump();
  FUZZ_CHECK(written.size() <= GoalsManager::kMaxFileBytes);
  int again = -1;
  const GoalsState second = GoalsState::FromJson(nlohmann::json::parse(written), again);
  FUZZ_CHECK(again == 0);
  FUZZ_CHECK(second == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(fuzz::Text(data, size));
  fuzz::ForgetLogs();
  return 0;
}
