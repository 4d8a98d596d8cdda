// A mistake in the "dailyRewards" section of assets/game.json stops the start with one
// message that names the field.
#include <gtest/gtest.h>

#include <functional>

#include "support/AssetCopy.h"

namespace sh::test {
namespace {

using Json = nlohmann::ordered_json;

// Each case pairs the text the error must contain with a function that spoils one field. Amounts 0
// and 2.5 must both give the integer message, so a whole number can be refused as well.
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
  AssetCopy assets;
  for (const auto& [message, spoil] : cases) {
    SCOPED_TRACE(message);
    // Every case spoils a fresh copy of the original, so mistakes do not add up and the message
    // can only come from this one.
    Json spoiled = assets.Original();
    spoil(spoiled);
    std::string error;
    EXPECT_EQ(assets.Start(spoiled, error), nullptr);
    // Looks for the message inside the error, so the text around it is free to change.
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sh::test
