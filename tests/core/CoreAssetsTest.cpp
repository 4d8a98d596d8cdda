// A mistake in the core sections of assets/game.json stops the start with one message that
// names the field.
#include <gtest/gtest.h>

#include <functional>

#include "support/AssetCopy.h"

namespace sh::test {
namespace {

using Json = nlohmann::ordered_json;

// The message is only a part of the expected error; spoil edits the given document in place to
// plant the mistake.
struct AssetCase {
  const char* message;
  std::function<void(Json&)> spoil;
};

// Finds an upgrade by name in whichever category holds it and returns a reference into the
// document, so a change made through it lands there. An unknown name throws, so a case cannot pass
// or fail by editing nothing.
Json& Upgrade(Json& assets, const std::string& name) {
  for (Json& category : assets["upgradeCategories"])
    for (Json& upgrade : category["upgrades"])
      if (upgrade["name"] == name) return upgrade;
  throw std::runtime_error("no upgrade " + name);
}

TEST(CoreAssets, AMistakeNamesItsField) {
  // Level 0 has a message of its own for "Filament Length", while the general range starts at 0
  // and is tested from above with 999 on "Profit".
  const std::vector<AssetCase> cases = {
      {"catalogue[1].price: expected a number", [](Json& a) { a["catalogue"][1]["price"] = "cheap"; }},
      {"catalogue: expected an object named \"Cup\"", [](Json& a) { a["catalogue"][0]["name"] = "Mug"; }},
      {"catalogue[2].name: the name is used twice", [](Json& a) { a["catalogue"][2]["name"] = "Vase"; }},
      {"curves.CostRate: missing", [](Json& a) { a["curves"].erase("CostRate"); }},
      {"curves.PrintingSpeed[0][1]: expected a value above 0",
       [](Json& a) { a["curves"]["PrintingSpeed"][0][1] = 0; }},
      {"upgradeCategories: expected an upgrade named \"Profit\"",
       [](Json& a) { Upgrade(a, "Profit")["name"] = "Profits"; }},
      {"\"Filament Length\" must start at 1 or more",
       [](Json& a) { Upgrade(a, "Filament Length")["startLevel"] = 0; }},
      {"startLevel: expected an integer from 0 to",
       [](Json& a) { Upgrade(a, "Profit")["startLevel"] = 999; }},
      {"objectColors: expected at least", [](Json& a) { a["objectColors"] = Json::array({"#ffffff"}); }},
      {"startingBalances.gems: expected an integer", [](Json& a) { a["startingBalances"]["gems"] = 1.5; }},
      {"sounds.OnUpgradeEffect: expected one of",
       [](Json& a) { a["sounds"]["OnUpgradeEffect"] = "trumpet"; }},
  };
  AssetCopy assets;
  for (const AssetCase& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case spoils a fresh copy, so mistakes do not pile up and the error can only come from
    // this one.
    Json spoiled = assets.Original();
    c.spoil(spoiled);
    std::string error;
    // A failed start gives null and fills in the error, which must name both the field and the
    // file.
    EXPECT_EQ(assets.Start(spoiled, error), nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find("game.json: "), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sh::test
