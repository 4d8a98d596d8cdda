// The saves window as a player uses it: a code copied from the window imports, after a
// preview, to the cent; one tap undoes it; a changed code changes nothing; the marks of the
// timed rewards come with the game; backups come with the time played.
#include <gtest/gtest.h>

#include <string>

#include "persistence/GameTransfer.h"
#include "persistence/GameValues.h"
#include "persistence/SavesManager.h"
#include "platform/services/TransferService.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

const std::string kSaves = "Canvas/Windows/Saves/Panel/Body/";
const std::string kPreview = "Canvas/Windows/ImportPreview/Panel/Body/Buttons/";

std::string WindowRecord(double coins, int printers = 1) {
  GameValues values;
  values.upgradesLevels = {"Printing Speed:1",   "Filament Type:0",
                           "Filament Length:3",  "Profit:1",
                           "Number Of Printers:" + std::to_string(printers), "Speed Of Sale:0"};
  values.currentCoins = coins;
  return values.ToJson().dump();
}

class SavesWindow : public ::testing::Test {
 protected:

  void OpenSaves() {
    // Whatever the launch opened (the daily reward) is closed first.
    for (int i = 0; i < 4 && !game.State()["windows"]["shown"].is_null(); ++i)
      game.Tap(game.State()["windows"]["shown"].get<std::string>() == "DailyReward"
                   ? "Canvas/Windows/DailyReward/Panel/Close"
                   : "Canvas/Windows/" + game.State()["windows"]["shown"].get<std::string>() + "/Panel/Close");
    game.Tap("Canvas/TopBar/SettingsButton");
    game.Tap("Canvas/Windows/Settings/Panel/Body/SavesButton");
    ASSERT_EQ(game.State()["windows"]["shown"], "Saves");
  }
  MemoryTransferService& Device() {
    return *static_cast<MemoryTransferService*>(game.GetScene().GetServices().transfer);
  }
  nlohmann::ordered_json Saves() { return game.State()["savedGames"]; }

  test::GameHarness game;
};

TEST_F(SavesWindow, ACopiedCodeImportsToTheCentAndOneTapUndoesIt) {
  game.WriteFile("LocalFileName", WindowRecord(12345.67));
  game.Launch();
  OpenSaves();
  game.Tap(kSaves + "Export/Code");
  const auto code = Device().ClipboardText();
  ASSERT_TRUE(code);
  EXPECT_EQ(Saves()["lastExport"]["money"].get<double>(), 12345.67);

  // The player plays on, then pastes the earlier code: the preview shows both, nothing changes yet.
  game.Kill();
  game.WriteFile("LocalFileName", WindowRecord(50000.5, 2));
  game.Launch();
  OpenSaves();
  Device().CopyText(*code);
  game.Tap(kSaves + "Import/Code");
  ASSERT_EQ(game.State()["windows"]["shown"], "ImportPreview");
  EXPECT_EQ(Saves()["preview"]["money"].get<double>(), 12345.67);
  EXPECT_EQ(Saves()["preview"]["nowMoney"].get<double>(), 50000.5);
  EXPECT_EQ(game.State()["money"].get<double>(), 50000.5);

  game.Tap(kPreview + "Import");
  auto state = game.State();
  EXPECT_EQ(state["money"].get<double>(), 12345.67) << "the game opened again from the imported files";
  EXPECT_EQ(state["printers"].size(), 1u);
  EXPECT_TRUE(state["savedGames"]["canUndo"].get<bool>());
  EXPECT_NE(state["notice"].get<std::string>().find("Game imported"), std::string::npos);

  OpenSaves();
  game.Tap(kSaves + "Undo");
  state = game.State();
  EXPECT_EQ(state["money"].get<double>(), 50000.5);
  EXPECT_EQ(state["printers"].size(), 2u);
  // And the undone import can itself be brought back.
  EXPECT_EQ(transfer::Summarize(*transfer::ReadBackup(RealFileSystem(), game.DataDir(), transfer::kBeforeImport)).money,
            12345.67);
}

TEST_F(SavesWindow, AChangedCodeIsRefusedAndNothingChanges) {
  game.WriteFile("LocalFileName", WindowRecord(777.25));
  game.Launch();
  OpenSaves();
  game.Tap(kSaves + "Export/Code");
  std::string code = *Device().ClipboardText();
  code[code.size() / 2] = code[code.size() / 2] == 'x' ? 'y' : 'x';
  const std::string record = game.ReadFile("LocalFileName");
  const std::string prefs = game.ReadFile("preferences.json");
  Device().CopyText(code);
  game.Tap(kSaves + "Import/Code");
  const auto saves = Saves();
  EXPECT_TRUE(saves["preview"].is_null());
  EXPECT_NE(saves["message"].get<std::string>().find("damaged"), std::string::npos) << saves["message"];
  EXPECT_EQ(game.State()["windows"]["shown"], "Saves");
  EXPECT_EQ(game.ReadFile("LocalFileName"), record);
  EXPECT_EQ(game.ReadFile("preferences.json"), prefs);
  EXPECT_FALSE(game.FileExists("backups/before-import.txt"));
}

TEST_F(SavesWindow, TheImportedRewardMarksStand) {
  // The code's game claimed its daily reward an hour before the export; this device never did.
  game.WriteFile("LocalFileName", WindowRecord(10));
  game.Launch();
  game.Tap("Canvas/Windows/DailyReward/Panel/Body/Tiles/Row0/Tile0");
  OpenSaves();
  game.Run(3600);
  game.Tap(kSaves + "Export/Code");
  const std::string code = *Device().ClipboardText();
  const auto claimedAt = game.State()["prefs"]["PlayDateOld"];

  // Another device, two minutes after the export (offline earnings start from the export).
  test::GameHarness other(test::At(2026, 12, 23, 13, 3));
  other.Launch();
  ASSERT_EQ(other.State()["dailyReward"]["available"], 1);
  static_cast<MemoryTransferService*>(other.GetScene().GetServices().transfer)->CopyText(code);
  other.Tap("Canvas/Windows/DailyReward/Panel/Close");
  other.Tap("Canvas/TopBar/SettingsButton");
  other.Tap("Canvas/Windows/Settings/Panel/Body/SavesButton");
  other.Tap(kSaves + "Import/Code");
  other.Tap(kPreview + "Import");
  const auto state = other.State();
  EXPECT_EQ(state["prefs"]["PlayDateOld"], claimedAt);
  EXPECT_EQ(state["dailyReward"]["available"], 0) << "the day claimed in the code is not paid again here";
  EXPECT_EQ(state["offlineEarnings"]["lastPaid"], 0) << "the export was the moment its game was left";
  EXPECT_EQ(state["prefs"]["LastTimeOnline"].get<std::string>().substr(0, 16), "2026-12-23T13:00");
}

TEST_F(SavesWindow, BackupsComeWithTheTimePlayedAndEachImports) {
  game.WriteFile("LocalFileName", WindowRecord(5));
  game.Launch();
  game.Run(SavesManager::kBackupEverySeconds - 30);
  EXPECT_EQ(Saves()["backupsKept"], 0);
  game.Run(60);
  const auto saves = Saves();
  EXPECT_EQ(saves["backupsKept"], 1);
  ASSERT_EQ(saves["backups"].size(), 3u) << saves;
  for (const auto& backup : saves["backups"]) {
    std::string error;
    const std::string text = game.ReadFile("backups/" + backup["slot"].get<std::string>() + ".txt");
    EXPECT_TRUE(transfer::ReadCode(text, error)) << backup["slot"] << ": " << error;
  }
  // A later launch counts on from the time already played.
  game.Relaunch(60);
  game.Run(SavesManager::kBackupEverySeconds - 90);
  EXPECT_EQ(Saves()["backupsKept"], 0);
  game.Run(90);
  EXPECT_EQ(Saves()["backupsKept"], 1);
}

}  // namespace
}  // namespace sh
