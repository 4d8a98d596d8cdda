// The quest list: the quests from assets/game.json, a window opened from the action bar
// with one row per quest (the object's picture, what to print, the reward).
#include <algorithm>
#include <vector>

#include "platform/engine/Scene.h"
#include "quests/QuestManager.h"
#include "quests/QuestManagerUI.h"
#include "quests/QuestsManagerUI.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"

namespace sh {
namespace {

constexpr float kPanelWidth = 960.0f;
constexpr float kRowsTop = 160.0f;
constexpr float kRowHeight = 176.0f;
constexpr float kMinRowHeight = 112.0f;
constexpr float kRowSpacing = 18.0f;
constexpr float kTallestPanel = 1680.0f;
constexpr float kShortestPanel = 760.0f;

// The requirements text is read by the row, which shows a quest it cannot read as such;
// here only the shape of the entry is checked.
std::vector<QuestObject> ReadQuests(const ConfigNode& node) {
  // A wrong entry ends in Fail on the field at fault, so the list is handed back only when each
  // entry has passed. An empty config list gives an empty vector.
  std::vector<QuestObject> quests;
  for (const ConfigNode& item : node.Items()) {
    QuestObject quest;
    if (item["type"].String() != "Object") item["type"].Fail("expected \"Object\"");
    quest.QuestType = EQuestType::Object;
    // The bounds lie well inside what a float can hold (about 3.4e38), so the cast from double
    // cannot overflow. Negative lengths pass.
    quest.QuestLength = static_cast<float>(item["length"].Number(-1e30, 1e30));
    const ConfigNode requirements = item["requirements"];
    // The kind is checked before get, because nlohmann's get would throw its own type error on a
    // number or object, without the config path that Fail is called on.
    if (!requirements.Raw().is_string()) requirements.Fail("expected a text");
    quest.QuestRequirements = requirements.Raw().get<std::string>();
    quests.push_back(std::move(quest));
  }
  return quests;
}

// Filled by position, so the order here must stay that of ListFit's fields.
constexpr kit::ListFit kListFit{kRowsTop,    kRowHeight,     kMinRowHeight,
                                kRowSpacing, kShortestPanel, kTallestPanel};

// The height is captured by value because the builder runs after BuildQuests has returned.
// Everything inside follows from it: at 176 the well is 140, the text starts at 184, the coin is
// 58 and the reward text starts at 256; at 112 these are 76, 120, 26 and 160.
ObjectTemplate RowTemplate(float height) {
  return {"QuestRow", [height](SceneObject& root) {
            const kit::RowCard look = kit::MakeRowCard(root, height, 36.0f, 18.0f, 0.1f, "quests");
            QuestManagerUI& row = root.AddComponent<QuestManagerUI>();
            const float well = height - 36.0f;
            row.QuestIcon = look.icon;
            const float textLeft = well + 44.0f;
            const float half = height * 0.5f;
            row.QuestDescription =
                &kit::MakeText(root, "Description", kit::Place::Margins(textLeft, 14, 24, half - 2), "",
                               kit::kBodySize, kit::color::kCream, TextAlign::Left, true);
            const float coin = half - 30.0f;
            // Anchor y 1 is the bottom edge and y grows downwards, so -16 lifts the coin off that
            // edge.
            kit::MakeIcon(root, "Coin", kit::Place::At(Vec2(0.0f, 1.0f), Vec2(coin), Vec2(textLeft, -16.0f)),
                          "coin");
            row.QuestReward =
                &kit::MakeText(root, "Reward", kit::Place::Margins(textLeft + coin + 14, half + 2, 24, 14),
                               "", kit::kBodySize, kit::color::kCoin, TextAlign::Left, true);
          }};
}

// Reports the texts the rows hold, not the quest data, so it is an empty array while no rows
// exist.
nlohmann::json QuestsState(const Scene& scene) {
  nlohmann::json rows = nlohmann::json::array();
  for (const QuestManagerUI* row : scene.FindObjectsOfType<QuestManagerUI>())
    rows.push_back({{"description", row->QuestDescription ? row->QuestDescription->text : ""},
                    {"reward", row->QuestReward ? row->QuestReward->text : ""}});
  return rows;
}

}  // namespace

void BuildQuests(BuildContext& ctx) {
  std::vector<QuestObject> quests = ReadQuests(ctx.config["quests"]);
  // Must come before the quests are moved into the manager below, since the count is taken from
  // the vector.
  const kit::ListSizes sizes = kit::FitList(kListFit, quests.size());

  SceneObject* managers = ctx.named["Managers"];
  SceneObject& holder = ctx.scene.CreateObject("QuestManager", managers);
  holder.AddComponent<QuestManager>().CurrentQuests = std::move(quests);
  ctx.named["QuestManager"] = &holder;

  const kit::IconButton open = kit::AddBarButton(ctx, "QuestsButton", "quests", "Quests");
  const kit::WindowFrame frame =
      kit::MakeWindow(ctx, "Quests", "Quests", Vec2(kPanelWidth, sizes.panelHeight), open.button);
  QuestsManagerUI& list = frame.root->AddComponent<QuestsManagerUI>();
  SceneObject& rows = kit::MakeUi(*frame.body, "Rows", kit::Place::Fill());
  // The same spacing that kListFit holds, so the stacked rows agree with the height fitted for
  // them.
  rows.AddComponent<kit::LayoutStack>().spacing = kRowSpacing;
  list.ContentSpawn = &rows;
  // No row is built here: the list receives the template and the parent for its rows.
  list.QuestPrefab = RowTemplate(sizes.rowHeight);
  ctx.AddState("quests", QuestsState);
}

}  // namespace sh
