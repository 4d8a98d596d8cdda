// A mistake in the "dailyRewards" section of assets/game.json stops the start with one
// message that names the field.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/host/headless/HeadlessBackend.h"
#include "scene/GameSession.h"

namespace sh::test {
namespace {

using Json = nlohmann::ordered_json;

TEST(RewardAssets, AMistakeInTheDailyRewardsNamesItsField) {
  const std::pair<const char*, std::function<void(Json&)>> cases[] = {
      {"dailyRewards: missing", [](Json& a) { a.erase("dailyRewards"); }},
      {"dailyRewards: expected seven rewards", [](Json& a) { a["dailyRewards"].erase(6); }},
      {"dailyRewards[2].type: expected Coins or Gems",
       [](Json& a) { a["dailyRewards"][2]["type"] = "Gold"; }},
      {"dailyRewards[0].day: expected one of Day1 to Day7",
       [](Json& a) { a["dailyRewards"][0]["day"] = "Day8"; }},
      {"dailyRewards[4].amount: expected an integer", [](Json& a) { a["dailyRewards"][4]["amount"] = 0; }},
      {"dailyRewards[5].amount: expected an integer", [](Json& a) { a["dailyRewards"][5]["amount"] = 2.5; }},
  };
  std::string pattern = (std::filesystem::temp_directory_path() / "spoolhaven-assets-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path root = pattern;
  std::filesystem::create_directories(root / "assets");
  std::ifstream original(std::string(SPOOLHAVEN_ASSET_DIR) + "/game.json");
  const Json assets = Json::parse(original);
  for (const auto& [message, spoil] : cases) {
    SCOPED_TRACE(message);
    Json spoiled = assets;
    spoil(spoiled);
    std::ofstream(root / "assets" / "game.json") << spoiled.dump(2);
    SessionOptions options;
    options.dataDir = (root / "data").string();
    options.assetDir = (root / "assets").string();
    HeadlessBackend backend;
    std::string error;
    EXPECT_EQ(GameSession::Create(options, backend, error), nullptr);
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace sh::test
