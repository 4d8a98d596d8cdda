// The saved record through the real main scene: a new game, a loaded game, the file's form,
// and what a damaged or hostile file leaves of the player's progress.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <map>
#include <optional>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "persistence/SaveController.h"
#include "platform/storage/PreferenceStore.h"
#include "support/GameHarness.h"

namespace sh::test {
namespace {

using Json = nlohmann::ordered_json;

// A save must write exactly these keys in this order: the tests compare them as a list with what
// KeysOf reads, so a new, missing or moved field fails until this list follows.
const std::vector<std::string> kKeys = {"musicVolume",         "vibration",        "upgradesLevels",
                                        "currentLevel",        "currentCoins",     "currentGems",
                                        "currentMergeObjects", "currentMergeLevel"};

// The keys come in the order of the file only because Json is ordered_json; plain nlohmann::json
// would hand them out sorted by name, and a moved field would go unnoticed.
std::vector<std::string> KeysOf(const Json& record) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  return keys;
}

// Gives one entry per printer in the order the state lists them, so a single comparison checks
// both the number of printers and their places.
std::vector<double> PrinterXs(const nlohmann::ordered_json& state) {
  std::vector<double> xs;
  for (const auto& printer : state["printers"]) xs.push_back(printer["x"].get<double>());
  return xs;
}

// Names of the copies of a damaged save file kept beside it.
std::vector<std::string> KeptAside(const GameHarness& h) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(h.DataDir())) {
    const std::string name = entry.path().filename().string();
    // Only the start of the name is compared, so any ending is accepted. Directory order is
    // unspecified, which is why callers read the first name only after asserting that there is
    // just one.
    if (name.rfind("LocalFileName.corrupt", 0) == 0) names.push_back(name);
  }
  return names;
}

// The starting levels of the assets, by name.
std::map<std::string, int> StartingLevels(const GameSession& session) {
  // Read from the session's config and not written out here, so the new-game test still holds when
  // a starting level in the assets changes.
  std::map<std::string, int> levels;
  for (const ConfigNode& category : session.Config()["upgradeCategories"].Items())
    for (const ConfigNode& upgrade : category["upgrades"].Items())
      levels[upgrade["name"].String()] = upgrade["startLevel"].Int(0, 1 << 30);
  return levels;
}

// Saves without a gain of money, so the record shows the state as it stands. A game has to be
// launched first, since Instance is dereferenced.
void SaveNow() { SaveController::Instance->SaveGameValues(); }

TEST(SavedRecord, ANewGameStartsFromTheAssets) {
  GameHarness h;
  h.Create();
  int moneyEvents = 0, gemEvents = 0;
  // The listeners go in between Create and the first Frame; attached after it, they would miss the
  // events of the start and the load, and the counts of 2 would fail.
  EconomyManager::Instance->OnMoneyUpdates.AddListener([&] { ++moneyEvents; });
  EconomyManager::Instance->OnGemsUpdates.AddListener([&] { ++gemEvents; });
  h.Session().Frame();

  // Once from the economy's start, once from the load.
  EXPECT_EQ(moneyEvents, 2);
  EXPECT_EQ(gemEvents, 2);
  const std::string& log = SaveController::logText;
  const std::string opening =
      "\nLoad Started (File): " + h.SavePath() + "\nData Was Loaded\nresult: Error, message: ";
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test: nothing may be logged before the load.
  EXPECT_EQ(log.rfind(opening, 0), 0u) << log;
  const size_t newGame = log.find("\nNo Data File Found -> Creating new data...");
  // Has to stop the test: with npos the subtraction below would give a huge length, and the search
  // would run over the whole rest of the log.
  ASSERT_NE(newGame, std::string::npos) << log;
  // The facility's message sits between the two and names the missing file.
  EXPECT_NE(log.substr(opening.size(), newGame - opening.size()).find(h.SavePath()), std::string::npos)
      << log;

  const auto state = h.State();
  EXPECT_EQ(state["playerLevel"], 1);
  EXPECT_EQ(state["mergeLevel"], 1);
  EXPECT_EQ(state["money"], 0.0);
  EXPECT_EQ(state["gems"], 0);
  EXPECT_EQ(state["moneyText"], NumberSystem::OutputTwoNumbers(0));
  EXPECT_EQ(state["gemsText"], "0");
  EXPECT_EQ(state["mergeObjects"], nlohmann::ordered_json::array());
  for (const auto& [name, level] : StartingLevels(h.Session()))
    EXPECT_EQ(state["upgrades"][name], level) << name;
  EXPECT_EQ(PrinterXs(state), std::vector<double>{0.0});
  // Starting a new game writes nothing; the file first appears with a save.
  EXPECT_EQ(state["saves"], 0);
  EXPECT_FALSE(h.FileExists("LocalFileName"));
  // A new game arms the golden printer's first wait of 0.001 hours.
  const auto ready = DateTimeText::Parse(h.Session().Prefs().GetString("GoldenPrinterTimer"));
  ASSERT_TRUE(ready.has_value());
  // 0.001 hours are 3.6 seconds; the bounds of 3 and 4 also admit a timer text cut to whole
  // seconds.
  const double wait = (*ready - At(2026, 12, 23)).TotalSeconds();
  EXPECT_GE(wait, 3.0);
  EXPECT_LE(wait, 4.0);
}

// Level 5, merge level 3, 12 gems and four printers stand where a new game has 1, 1, 0 and one, so
// a field that fails to load shows up.
const char* kLoadedRecord =
    R"({"musicVolume":0.7,"vibration":false,)"
    R"("upgradesLevels":["Printing Speed:2","Filament Type:1","Filament Length:3","Profit:1","Number Of Printers:4","Speed Of Sale:0"],)"
    R"("currentLevel":5,"currentCoins":1234567,"currentGems":12,"currentMergeObjects":[1,2,1],"currentMergeLevel":3})";

TEST(SavedRecord, ALoadedGameGetsItsPrintersItsObjectAndWritesTheSameForm) {
  GameHarness h;
  h.WriteFile("LocalFileName", kLoadedRecord);
  h.Launch();
  auto state = h.State();
  // Level 4 of the upgrade means four printers, standing 3 apart from 0.
  EXPECT_EQ(PrinterXs(state), (std::vector<double>{0, 3, 6, 9}));
  EXPECT_EQ(state["moneyText"], "1.23M");
  EXPECT_EQ(state["gemsText"], "12");
  EXPECT_EQ(state["playerLevel"], 5);
  EXPECT_EQ(state["mergeLevel"], 3);
  EXPECT_EQ(state["mergeObjects"], (nlohmann::ordered_json{1, 2, 1}));
  // Merge levels count from 1 and the array from 0, so level 3 picks index 2.
  EXPECT_EQ(GameManager::Instance->GetCurrentObject(), GameManager::Instance->AvailableObjects[2].ObjectName);
  EXPECT_EQ(SaveController::logText.find("No Data File Found"), std::string::npos);
  // The new-game test finds this key set; loading a record must not arm the timer.
  EXPECT_FALSE(h.Session().Prefs().HasKey("GoldenPrinterTimer"));

  // The level-up listeners come after the load: they add no printer of their own.
  h.Run(0.5);
  EXPECT_EQ(h.State()["printers"].size(), 4u);

  SaveNow();
  const std::string text = h.ReadFile("LocalFileName");
  const Json saved = Json::parse(text);
  EXPECT_EQ(text, saved.dump());  // compact: no indentation, no line breaks
  EXPECT_EQ(KeysOf(saved), kKeys);
  // Compared as text to catch a detour through float: 0.7f widened to double would be written as
  // 0.699999988079071.
  EXPECT_EQ(saved["musicVolume"].dump(), "0.7");
  EXPECT_EQ(saved["vibration"], false);
  EXPECT_EQ(saved["upgradesLevels"],
            Json::parse(R"(["Printing Speed:2","Filament Type:1","Filament Length:3",)"
                        R"("Profit:1","Number Of Printers:4","Speed Of Sale:0"])"));
  EXPECT_EQ(saved["currentLevel"], 5);
  // Compared with the live balance and not with 1234567, because the game has run for half a
  // second since the load.
  EXPECT_EQ(saved["currentCoins"], EconomyManager::Instance->currentMoney);
  EXPECT_EQ(saved["currentMergeObjects"], Json::parse("[1,2,1]"));
  EXPECT_EQ(saved["currentMergeLevel"], 3);
}

TEST(SavedRecord, TheOldSpellingOfPrintingSpeedIsReadAndNeverWritten) {
  GameHarness h;
  h.WriteFile("LocalFileName", R"({"upgradesLevels":["Priting Speed:7"]})");
  h.Launch();
  EXPECT_EQ(h.State()["upgrades"]["Printing Speed"], 7);
  SaveNow();
  const Json saved = Json::parse(h.ReadFile("LocalFileName"));
  EXPECT_NE(std::find(saved["upgradesLevels"].begin(), saved["upgradesLevels"].end(), "Printing Speed:7"),
            saved["upgradesLevels"].end());
  // Searches the raw text, so the old spelling is caught anywhere in the file, even beside the
  // corrected line.
  EXPECT_EQ(h.ReadFile("LocalFileName").find("Priting"), std::string::npos);
}

TEST(SavedRecord, AFileThatDoesNotParseIsKeptAsideBeforeTheFirstSaveReplacesIt) {
  GameHarness h;
  // A record that breaks off before the value of currentCoins cannot be parsed, so the game starts
  // anew, with one printer, in spite of the readable fields before the break.
  const std::string damaged = R"({"musicVolume":1,"upgradesLevels":["Profit:9"],"currentCoins":)";
  h.WriteFile("LocalFileName", damaged);
  h.Launch();
  EXPECT_NE(SaveController::logText.find("\nresult: Error, message: "), std::string::npos);
  EXPECT_NE(SaveController::logText.find("\nNo Data File Found -> Creating new data..."), std::string::npos);
  EXPECT_EQ(h.State()["printers"].size(), 1u);
  const auto aside = KeptAside(h);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(h.ReadFile(aside[0]), damaged);

  // A gain of money saves at once and replaces LocalFileName; the copy made during the launch has
  // to keep its bytes through that.
  EconomyManager::Instance->AddMoney(3, false);
  EXPECT_EQ(KeysOf(Json::parse(h.ReadFile("LocalFileName"))), kKeys);
  EXPECT_EQ(h.ReadFile(aside[0]), damaged);
}

// A level line the game cannot use loads as the starting level, and the next save writes
// that; the file is kept aside first, like a file with any other damaged field. A whole file
// keeps nothing aside.
TEST(SavedRecord, AFileWithADamagedLevelLineIsKeptAsideOnceBeforeTheNextSave) {
  struct Case {
    const char* line;
    bool damaged;
  };
  // A usable line is the exact upgrade name, a colon and plain digits: no blanks, sign, fraction
  // or other letter case. The name must exist and the number be in range. 2147483647 still fits an
  // int, so parsing alone does not settle it; the limit lies lower, though above the 150 that the
  // hostile rows accept.
  const Case cases[] = {
      {"Profit: 8", true},    {"profit:8", true},  {"Profit:8.0", true}, {"Profit:+8", true},
      {" Profit:8", true},    {"Profit:8 ", true}, {"Profit:", true},    {"Profit:-1", true},
      {"Number Of Printers:2147483647", true},     {"Lasers:3", true},   {"Profit:8", false},
      {"Filament Type:1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GameHarness h;
    // Starts from a complete default record, so the level line under test is the only thing that
    // can cause a copy.
    Json record = GameValues().ToJson();
    record["upgradesLevels"] = {"Printing Speed:2", c.line, "Speed Of Sale:1"};
    const std::string file = record.dump();
    h.WriteFile("LocalFileName", file);
    h.Launch();
    EXPECT_EQ(h.State()["upgrades"]["Printing Speed"], 2) << "the sound lines still count";
    // The save comes before the count on purpose: loading and saving together must leave one copy,
    // not one each.
    EconomyManager::Instance->AddMoney(3, false);
    const auto aside = KeptAside(h);
    if (c.damaged) {
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(h.ReadFile(aside[0]), file);
    } else {
      EXPECT_TRUE(aside.empty());
    }
  }
}

TEST(SavedRecord, ClearDeletesTheFileAndTheNextGainWritesItAnew) {
  GameHarness h;
  h.Launch();
  EconomyManager::Instance->AddMoney(5, false);
  ASSERT_TRUE(h.FileExists("LocalFileName"));
  SaveController::Instance->Clear();
  EXPECT_FALSE(h.FileExists("LocalFileName"));
  EXPECT_NE(SaveController::logText.find("\nClear"), std::string::npos);
  EconomyManager::Instance->AddMoney(5, false);
  // Clear removes the file but not the money in memory: the 5 from before it and the 5 after it
  // are saved as 10.
  EXPECT_EQ(Json::parse(h.ReadFile("LocalFileName"))["currentCoins"], 10.0);
}

TEST(SavedRecord, ASaveLogsItsStartAndItsOutcome) {
  GameHarness h;
  h.Launch();
  // Drops what the launch logged, so the whole log can be compared with the notes of one save.
  SaveController::ClearLog();
  SaveNow();
  EXPECT_EQ(SaveController::logText, "\nSave Started\nData Was Saved\nresult: Success, message: ");
  EXPECT_EQ(h.State()["saves"], 1);
}

TEST(SavedRecord, MoneySurvivesASaveAndALoadBitForBit) {
  // The values strain the number's text form: 0.1 + 0.2 needs 17 digits (0.30000000000000004),
  // 5e-324 is the smallest positive double, 2.2250738585072014e-308 the smallest normal one, and
  // max() the largest finite one.
  for (const double money : {0.1 + 0.2, 1234567.891011, 5e-324, 2.2250738585072014e-308, 1e308,
                             std::numeric_limits<double>::max(), 9007199254740993.0, 1.0 / 3.0}) {
    GameHarness h;
    h.Launch();
    // Set directly so that no arithmetic of the economy touches the bits. The second launch below
    // then has to take the value from the file.
    EconomyManager::Instance->currentMoney = money;
    SaveNow();
    h.Kill();
    h.Launch();
    // Comparing bits is stricter than ==, which for example treats 0.0 and -0.0 as equal; the
    // hexfloat output shows a failing value exactly.
    EXPECT_EQ(std::bit_cast<uint64_t>(EconomyManager::Instance->currentMoney), std::bit_cast<uint64_t>(money))
        << std::hexfloat << money;
  }
}

// One damaged or hostile file per row. Every row expects the sound fields of its record to be
// applied and the damaged ones to fall back to their new-game values, without a crash or a hang.
struct HostileCase {
  const char* what;
  std::string file;
  double money;
  int playerLevel;
  int mergeLevel;
  // Kept apart from the level because the two can differ: a level of 150 stays 150 but spawns only
  // kMaxSpawnedPrinters.
  size_t printers;
  // Only the upgrades named here are checked; an empty map checks none.
  std::map<std::string, int> levels;
  // Without a value, the test checks only that the list stays within kMaxMergeObjects.
  std::optional<std::vector<int>> mergeObjects;
  bool keptAside;
};

// A sound record with `changes` laid over it (a null change removes the key).
std::string Record(const Json& changes) {
  Json record = Json::parse(R"({"musicVolume":1,"vibration":true,)"
                            R"("upgradesLevels":["Printing Speed:2","Profit:3","Number Of Printers:2"],)"
                            R"("currentLevel":4,"currentCoins":500,"currentGems":7,)"
                            R"("currentMergeObjects":[1,1,2],"currentMergeLevel":2})");
  // Known keys are overwritten in place and new ones, such as "extra", are appended, so a row
  // spells out only what differs from the sound record.
  for (const auto& [key, value] : changes.items()) record[key] = value;
  return record.dump();
}

// Builds JSON text, not a value: Repeat("1", 3) gives [1,1,1]. The comma goes before each item but
// the first.
std::string Repeat(const std::string& item, size_t count) {
  std::string list = "[";
  for (size_t i = 0; i < count; ++i) list += (i ? "," : "") + item;
  return list + "]";
}

std::vector<HostileCase> HostileCases() {
  const std::map<std::string, int> sound = {{"Printing Speed", 2}, {"Profit", 3}, {"Number Of Printers", 2}};
  const std::vector<int> soundObjects = {1, 1, 2};
  // The highest merge level a game can reach. A stored 999 is cut to 8 and counts as sound, while
  // 0 and 1e30 count as damage and load as 1.
  const int maxMerge = 8;
  std::string longLines = R"(["Profit:3")";
  // The same upgrade 10000 times over must still load as level 3: repeated lines do not add up.
  for (int i = 0; i < 10000; ++i) longLines += R"(,"Number Of Printers:3")";
  longLines += "]";
  // Two rows traced: of the merge objects [1,0,-2,"x",99,2,1.5,3.0] the usable ones are 1, 2 and
  // 3, since 3.0 is a whole number; among the damaged level lines "Printing Speed:-3" is dropped
  // and the later "Priting Speed:9" gives 9. A missing field counts as damage, so the row with
  // only money keeps a copy, whereas an unknown extra field does not. Levels above an upgrade's
  // maximum are kept as stored. The empty file is the one row that starts a new game without a
  // copy.
  return {
      {"a sound record", Record({{"extra", "ignored"}}), 500, 4, 2, 2, sound, soundObjects, false},
      {"wrong types everywhere but money",
       Record(Json::parse(
           R"({"musicVolume":"loud","vibration":1,"upgradesLevels":"Profit:3","currentLevel":"7",)"
           R"("currentGems":true,"currentMergeObjects":{"a":1},"currentMergeLevel":[2]})")),
       500,
       1,
       1,
       1,
       {{"Profit", 1}},
       std::vector<int>{},
       true},
      {"every field null",
       Json({{"musicVolume", nullptr},
             {"vibration", nullptr},
             {"upgradesLevels", nullptr},
             {"currentLevel", nullptr},
             {"currentCoins", nullptr},
             {"currentGems", nullptr},
             {"currentMergeObjects", nullptr},
             {"currentMergeLevel", nullptr}})
           .dump(),
       0,
       1,
       1,
       1,
       {},
       std::vector<int>{},
       true},
      {"negative money", Record({{"currentCoins", -5}}), 0, 4, 2, 2, sound, soundObjects, true},
      {"money as text", Record({{"currentCoins", "1e9"}}), 0, 4, 2, 2, sound, soundObjects, true},
      {"enormous counts",
       Record({{"currentGems", 1e12}, {"currentLevel", 99999999999LL}, {"currentMergeLevel", 1e30}}), 500, 1,
       1, 2, sound, soundObjects, true},
      {"a printer level of two billion",
       Record({{"upgradesLevels", {"Number Of Printers:2000000000", "Profit:3"}}}),
       500,
       4,
       2,
       1,
       {{"Number Of Printers", 1}, {"Profit", 3}},
       soundObjects,
       true},  // the level line loads as the starting level: kept aside
      {"levels above the maximum",
       Record({{"upgradesLevels", {"Number Of Printers:25", "Profit:60"}}}),
       500,
       4,
       2,
       25,
       {{"Number Of Printers", 25}, {"Profit", 60}},
       soundObjects,
       false},
      {"more printers than are spawned",
       Record({{"upgradesLevels", {"Number Of Printers:150"}}}),
       500,
       4,
       2,
       SaveController::kMaxSpawnedPrinters,
       {{"Number Of Printers", 150}},
       soundObjects,
       false},
      {"damaged level lines",
       Record({{"upgradesLevels",
                Json::parse(
                    R"(["Laser:5","Profit:abc","Profit","Printing Speed:-3",":","Priting Speed:9",42,null,)"
                    R"("Filament Length:1e3","Number Of Printers:3"])")}}),
       500,
       4,
       2,
       3,
       {{"Printing Speed", 9}, {"Profit", 1}, {"Number Of Printers", 3}},
       soundObjects,
       true},
      {"damaged merge objects",
       Record({{"currentMergeObjects", Json::parse(R"([1,0,-2,"x",99,2,1.5,3.0])")}}), 500, 4, 2, 2, sound,
       std::vector<int>{1, 2, 3}, true},
      {"a merge level below 1", Record({{"currentMergeLevel", 0}}), 500, 4, 1, 2, sound, soundObjects, true},
      {"a merge level far above the catalogue", Record({{"currentMergeLevel", 999}}), 500, 4, maxMerge, 2,
       sound, soundObjects, false},
      {"very long lists",
       Record({{"currentMergeObjects", Json::parse(Repeat("1", 100000))},
               {"upgradesLevels", Json::parse(longLines)}}),
       500,
       4,
       2,
       3,
       {{"Profit", 3}, {"Number Of Printers", 3}},
       std::nullopt,
       true},
      {"only money", R"({"currentCoins":42})", 42, 1, 1, 1, {}, std::vector<int>{}, true},
      // A number beyond the range of a double costs its own field, as any other bad value.
      {"a number beyond the range of a double",
       R"({"currentCoins":1e400,"currentLevel":4,"currentGems":1e999999})",
       0,
       4,
       1,
       1,
       {},
       std::vector<int>{},
       true},
      // What the parser refuses starts a new game from a copy kept aside.
      {"NaN", R"({"currentCoins":NaN,"currentLevel":4})", 0, 1, 1, 1, {}, std::vector<int>{}, true},
      {"a truncated file", Record({}).substr(0, 60), 0, 1, 1, 1, {}, std::vector<int>{}, true},
      {"a list at the top", "[1,2,3]", 0, 1, 1, 1, {}, std::vector<int>{}, true},
      {"deep nesting",
       R"({"currentCoins":5,"x":)" + std::string(100000, '['),
       0,
       1,
       1,
       1,
       {},
       std::vector<int>{},
       true},
      {"binary noise", std::string("\x00\xff{\"\x01", 5), 0, 1, 1, 1, {}, std::vector<int>{}, true},
      {"an empty file", "", 0, 1, 1, 1, {}, std::vector<int>{}, false},
  };
}

TEST(SavedRecord, AHostileFileNeverCostsTheSoundRestOfTheRecord) {
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.what);
    GameHarness h;
    h.WriteFile("LocalFileName", c.file);
    h.Launch();
    const auto state = h.State();
    EXPECT_EQ(state["money"], c.money);
    EXPECT_EQ(state["playerLevel"], c.playerLevel);
    EXPECT_EQ(state["mergeLevel"], c.mergeLevel);
    EXPECT_EQ(state["printers"].size(), c.printers);
    for (const auto& [name, level] : c.levels) EXPECT_EQ(state["upgrades"][name], level) << name;
    // The row with 100000 objects gives no exact list, so for it only the upper bound is checked.
    if (c.mergeObjects)
      EXPECT_EQ(state["mergeObjects"].get<std::vector<int>>(), *c.mergeObjects);
    else
      EXPECT_LE(state["mergeObjects"].size(), GameValues::kMaxMergeObjects);
    // Looked up before SaveNow, so the copy must already exist when the launch is over; a copy
    // made only by the save would come too late here.
    EXPECT_EQ(!KeptAside(h).empty(), c.keptAside);

    // And the next save writes a sound record again.
    SaveNow();
    // Holds for each row, whatever was missing or unreadable: the save writes the full set of
    // keys, not just those that were loaded.
    EXPECT_EQ(KeysOf(Json::parse(h.ReadFile("LocalFileName"))), kKeys);
  }
}

}  // namespace
}  // namespace sh::test
