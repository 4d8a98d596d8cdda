// The quest list: what a requirements text reads as, and the rows of the real scene,
// including quests whose text cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreScene.h"
#include "core/NumberSystem.h"
#include "quests/QuestObject.h"
#include "scene/GameSession.h"
#include "shell/WindowsManager.h"
#include "support/AssetCopy.h"
#include "support/GameHarness.h"

namespace sh {
namespace {

// The catalogue of the core scene: Cup 10, Vase 45, Chess Pawn 200.
TEST(QuestText, ReadsTheSecondPartOfTheFirstTwoPairs) {
  // Has to live through the loop, because the quests look up their objects in its catalogue.
  test::CoreScene core;
  // The words before the colons are not checked; only position counts, so "n:3,what:Chess Pawn"
  // reads like count and object. Further pairs and further colons are ignored. Spaces are kept,
  // which is why " 7" gives two blanks after "Print" and " Cup" matches nothing. The reward is
  // five times the catalogue price: 10 * 5 = 50 for the Cup, 45 * 5 = 225 for the Vase.
  const struct {
    const char* requirements;
    const char* description;
    double reward;
  } cases[] = {
      {"count:10,object:Cup", "Print 10 Cup objects", 50},
      // The reward follows the object alone.
      {"count:99,object:Cup", "Print 99 Cup objects", 50},
      {"n:3,what:Chess Pawn,extra:ignored", "Print 3 Chess Pawn objects", 1000},
      {"n:1:x,o:Vase:y", "Print 1 Vase objects", 225},
      {" Count : 7, Object :Vase", "Print  7 Vase objects", 225},
      {"count:10", QuestObject::kUnreadable, 0},
      {"", QuestObject::kUnreadable, 0},
      {"count10,object:Cup", QuestObject::kUnreadable, 0},
      {"count:10,objectCup", QuestObject::kUnreadable, 0},
      {"count:10,object:Dragon", QuestObject::kUnreadable, 0},
      // Names compare exactly.
      {"count:10,object:cup", QuestObject::kUnreadable, 0},
      {"count:10,object: Cup", QuestObject::kUnreadable, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requirements);
    QuestObject quest;
    quest.QuestRequirements = c.requirements;
    EXPECT_EQ(quest.GetQuestDescription(), c.description);
    EXPECT_DOUBLE_EQ(quest.GetQuestReward(), c.reward);
  }
}

// The real game's assets with other quests.
class QuestAssets : public ::testing::Test {
 protected:
  // Replaces only the quests in a copy of the original configuration, so a failed start can be put
  // down to them. The result is null when the start fails, and error then holds the message.
  std::unique_ptr<GameSession> Start(const nlohmann::json& quests, std::string& error) {
    nlohmann::ordered_json config = assets.Original();
    config["quests"] = quests;
    return assets.Start(config, error);
  }

  test::AssetCopy assets;
};

TEST_F(QuestAssets, UnreadableQuestsShowAsSuchAmongTheOthers) {
  // The three bad texts fail in different ways: one pair is missing, the object is not in the
  // catalogue, or the first pair has no colon. Good quests stand at both ends to show that a bad
  // one neither stops the list nor shifts the rows after it.
  const std::vector<std::string> texts = {"count:10,object:Cup", "count:10", "count:5,object:Dragon",
                                          "nocolon,object:Vase", "count:2,object:Vase"};
  nlohmann::json quests = nlohmann::json::array();
  for (const std::string& text : texts)
    quests.push_back({{"type", "Object"}, {"length", 1}, {"requirements", text}});
  std::string error;
  auto session = Start(quests, error);
  ASSERT_TRUE(session) << error;
  session->Frame();
  const auto rows = session->State()["quests"];
  const nlohmann::json expected = {
      {{"description", "Print 10 Cup objects"}, {"reward", "$" + NumberSystem::OutputTwoNumbers(50)}},
      {{"description", "Unreadable quest"}, {"reward", "-"}},
      {{"description", "Unreadable quest"}, {"reward", "-"}},
      {{"description", "Unreadable quest"}, {"reward", "-"}},
      {{"description", "Print 2 Vase objects"}, {"reward", "$" + NumberSystem::OutputTwoNumbers(225)}},
  };
  // The conversion gives both sides the same JSON type, so the order of the keys plays no part,
  // but the order of the rows does.
  EXPECT_EQ(nlohmann::json(rows), expected);
}

// Unlike a text that cannot be read, which only marks its row, a wrong type, an unknown kind or a
// missing length keeps the session from being created.
TEST_F(QuestAssets, AnEntryOfTheWrongShapeStopsTheStartNamingTheField) {
  const struct {
    nlohmann::json quest;
    const char* field;
  } cases[] = {
      {{{"type", "Object"}, {"length", 1}, {"requirements", 5}}, "quests[0].requirements"},
      {{{"type", "Print"}, {"length", 1}, {"requirements", "count:1,object:Cup"}}, "quests[0].type"},
      {{{"type", "Object"}, {"requirements", "count:1,object:Cup"}}, "quests[0].length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    std::string error;
    // The entry is wrapped in a list of one, hence the index 0 in the expected fields.
    EXPECT_FALSE(Start(nlohmann::json::array({c.quest}), error));
    // Looks for the field inside the message, so the wording around it may change.
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
}

TEST(QuestList, TheWindowFromTheBarShowsOneRowPerQuestOfTheGame) {
  test::GameHarness game;
  // The windows open after the launch are closed first, so that the shown window can be Quests
  // after the tap and null after its Close.
  game.Launch();
  while (WindowsManager::Instance->IsAnyWindowOpen()) WindowsManager::Instance->OnWindowClose();
  const auto rows = game.State()["quests"];
  // Stops the test here if rows are missing, since the loop below would pass on an empty list.
  ASSERT_GE(rows.size(), 5u);
  for (const auto& row : rows) EXPECT_NE(row["description"], "Unreadable quest");
  // Counts the row objects in the scene while the window is still closed, so they must exist
  // before it is first shown.
  EXPECT_EQ(game.GetScene().Find("Canvas/Windows/Quests/Panel/Body/Rows")->ChildCount(), rows.size());

  game.Tap("Canvas/BottomBar/QuestsButton");
  EXPECT_EQ(game.State()["windows"]["shown"], "Quests");
  game.Tap("Canvas/Windows/Quests/Panel/Close");
  EXPECT_TRUE(game.State()["windows"]["shown"].is_null());
}

}  // namespace
}  // namespace sh
