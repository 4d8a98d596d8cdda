/*
 * Tells the player what the next merge brings by pricing a workshop at a merge level it has not
 * reached. Each refresh reads the current level afresh and changes only a local copy of the income
 * levels, so the game's own state stays as it is. The two static helpers hold no state and also
 * serve the level-up banner.
 */
#include "merge/MergeOutlookUI.h"

#include <fmt/format.h>

#include <cmath>

#include "core/GameManager.h"
#include "core/IncomeModel.h"
#include "core/NumberSystem.h"
#include "merge/ObjectMergerManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "shell/WindowObject.h"

namespace sh {

void MergeOutlookUI::Start() {
  if (auto* window = Owner().GetComponent<WindowObject>())
    window->OnWindowOpenEvent.AddListener([this] { Refresh(); });
  if (ObjectMergerManager::Instance)
    ObjectMergerManager::Instance->OnMergeLevelRaised.AddListener([this] { Refresh(); });
  Refresh();
}

// Gives 0 when nothing is earned at the first level, which avoids a division by zero; sales of 10
// and 45 give 4.5.
double MergeOutlookUI::IncomeFactor(const GameManager& game, int from, int to) {
  income::IncomeLevels levels = income::IncomeLevelsOf(game);
  levels.mergeLevel = from;
  const double before = income::SaleAmountAt(game, levels);
  levels.mergeLevel = to;
  const double after = income::SaleAmountAt(game, levels);
  return before > 0.0 ? after / before : 0.0;
}

// From 9.95 on, one decimal would round to "10.0", so whole numbers take over there: 9.94 gives
// "×9.9", 9.96 gives "×10", and 4.0 loses its ".0" to give "×4".
std::string MergeOutlookUI::FactorText(double factor) {
  // Two figures are what a player compares; the catalogue's steps are about 4.5.
  std::string text = factor >= 9.95 ? fmt::format("{:.0f}", factor) : fmt::format("{:.1f}", factor);
  if (text.size() > 2 && text.substr(text.size() - 2) == ".0") text.resize(text.size() - 2);
  return "×" + text;
}

void MergeOutlookUI::Refresh() {
  const GameManager* game = GameManager::Instance;
  const ObjectMergerManager* merger = ObjectMergerManager::Instance;
  if (!game || !merger) return;
  const int level = merger->currentLevel;
  // At the top level there is no next object, so the current one is shown and the factor is left
  // out.
  const bool last = level >= merger->GetMaxLevel();
  const int shownLevel = last ? level : level + 1;
  const PrinterObject* shown = game->GetObjectByIndex(shownLevel - 1);
  const PrinterObject* now = game->GetObjectByIndex(level - 1);
  if (!shown || !now) return;
  income::IncomeLevels levels = income::IncomeLevelsOf(*game);
  levels.mergeLevel = shownLevel;
  const std::string sells =
      "Sells for $" + NumberSystem::OutputTwoNumbers(income::SaleAmountAt(*game, levels));
  if (icon) icon->picture = merger->GetObjectIcon(shownLevel);
  if (last) {
    if (title) title->text = shown->ObjectName + ": the finest object";
    if (detail) detail->text = sells;
    if (recipe) recipe->text = "Every printer makes it";
    return;
  }
  if (title) title->text = "Next: " + shown->ObjectName;
  if (detail) detail->text = sells + ", income " + FactorText(IncomeFactor(*game, level, shownLevel));
  if (recipe) recipe->text = "Merge 2 × " + now->ObjectName;
}

}  // namespace sh
