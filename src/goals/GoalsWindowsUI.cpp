/*
 * Draws the milestones window, the gem shop and the claim badge from GoalsManager, and passes the
 * player's taps back to it. Each component redraws itself whole in Refresh, which OnChanged
 * triggers, so nothing here keeps a copy of the goals' progress. A redraw stores in each row the
 * id it shows; a tap arrives as a row index and is resolved through that id, and a row with an
 * empty id ignores it. Buying takes two steps: Ask remembers the item in pending_, and Confirm
 * spends the gems.
 */
#include "goals/GoalsWindowsUI.h"

#include <algorithm>
#include <map>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "goals/GoalsManager.h"
#include "merge/ObjectMergerManager.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/IconPainter.h"
#include "platform/ui/Widgets.h"
#include "shell/AudioManager.h"
#include "shell/Shake.h"
#include "shell/WindowObject.h"

namespace sh {
namespace {

// PaintedIcon once per kind: a painting is slow and a picture never changes.
PicturePtr PaintedIcon(const std::string& kind) {
  static std::map<std::string, PicturePtr> painted;
  // The first request for a kind inserts an empty pointer, which is then filled through the
  // reference. If the painting came back null, the next request would try again.
  PicturePtr& picture = painted[kind];
  if (!picture) picture = PaintIconLater(kind);
  return picture;
}

PicturePtr CatalogueIcon(int level) {
  // Null without a merger; the callers then show the painted "merge" icon instead.
  const ObjectMergerManager* merger = ObjectMergerManager::Instance;
  return merger ? merger->GetObjectIcon(level) : nullptr;
}

void ShowObject(SceneObject* object, bool shown) {
  // A missing object is ignored, and SetActive is called only on a real change, because the
  // redraws pass through here again and again with the same answer.
  if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

void ShakeLine(const Text* line) {
  if (line)
    if (auto* shake = line->Owner().GetComponent<Shake>()) shake->Play();
}

}  // namespace

PicturePtr MilestoneIcon(const MilestoneDefinition& m) {
  switch (m.kind) {
    case GoalKind::MergeLevel:
      // For this kind the target is itself a catalogue level, so the icon is the very object to be
      // made. Without a picture for it, control goes on to the painted icon.
      if (PicturePtr object = CatalogueIcon(static_cast<int>(m.target))) return object;
      return PaintedIcon("merge");
    case GoalKind::UpgradeLevel:
      return PaintedIcon(m.upgrade);
    case GoalKind::Sales:
      return PaintedIcon("Speed Of Sale");
    case GoalKind::MoneyEarned:
      return PaintedIcon("coin");
    case GoalKind::IncomePerSecond:
      return PaintedIcon("Profit");
    case GoalKind::Merges:
    case GoalKind::OwnedObjects:
      return PaintedIcon("merge");
    case GoalKind::LevelUps:
    case GoalKind::PlayerLevel:
      return PaintedIcon("level up");
    case GoalKind::HoursPlayed:
      return PaintedIcon("time warp");
    case GoalKind::Printers:
      return PaintedIcon("Number Of Printers");
    case GoalKind::DailyClaims:
    case GoalKind::DailyStreak:
    case GoalKind::DaysPlayed:
      return PaintedIcon("daily");
    case GoalKind::GoldenPrizes:
      return PaintedIcon("golden printer");
    case GoalKind::BoostTaps:
    case GoalKind::BoostFactor:
      return PaintedIcon("boost");
    case GoalKind::ShopPurchases:
      return PaintedIcon("shop");
    case GoalKind::Rebuilds:
      return PaintedIcon("blueprint");
  }
  // Reached only by a kind the switch has no case for. With no default label, compilers can warn
  // when a new GoalKind is left out above.
  return PaintedIcon("milestones");
}

PicturePtr ShopItemIcon(const ShopItemDefinition& item) {
  switch (item.kind) {
    case ShopItemKind::TimeWarp:
      return PaintedIcon("time warp");
    case ShopItemKind::MergeObject:
      if (PicturePtr object = CatalogueIcon(item.level)) return object;
      return PaintedIcon("merge");
    case ShopItemKind::GoldenPrinterNow:
      return PaintedIcon("golden printer");
    case ShopItemKind::Turbo:
      return PaintedIcon("boost");
  }
  return PaintedIcon("shop");
}

// [SECTION] Milestones

void MilestonesWindowUI::Start() {
  if (auto* window = Owner().GetComponent<WindowObject>())
    window->OnWindowOpenEvent.AddListener([this] {
      // An old message must not greet the player on reopening, and page 0 is where the claimable
      // milestones are listed.
      if (status) status->text.clear();
      ShowPage(0);
    });
  if (GoalsManager::Instance) GoalsManager::Instance->OnChanged.AddListener([this] { Refresh(); });
  // Both buttons may ask for a page past the end: ShowPage clamps it, so previous on the first
  // page just draws that page again.
  if (previous) previous->onClick.AddListener([this] { ShowPage(page - 1); });
  if (next) next->onClick.AddListener([this] { ShowPage(page + 1); });
  Refresh();
}

int MilestonesWindowUI::PageCount() const {
  const GoalsManager* goals = GoalsManager::Instance;
  const size_t listed = goals ? goals->Milestones.size() : 0;
  // Counting at least one row per page avoids a division by zero while rows is empty. The division
  // then rounds up: 23 milestones on 5 rows give (23 + 4) / 5 = 5 pages. With no milestones it
  // gives 0, which the outer max lifts to 1, so the clamps on page always have a valid range.
  const size_t perPage = std::max<size_t>(rows.size(), 1);
  return std::max(1, static_cast<int>((listed + perPage - 1) / perPage));
}

void MilestonesWindowUI::ShowPage(int shown) {
  page = std::clamp(shown, 0, PageCount() - 1);
  Refresh();
}

void MilestonesWindowUI::Refresh() {
  const GoalsManager* goals = GoalsManager::Instance;
  if (!goals) return;
  // OnChanged leads here without passing through ShowPage, so the page is bounded again before it
  // is used as an index.
  page = std::clamp(page, 0, PageCount() - 1);
  const std::vector<const MilestoneDefinition*> listed = goals->Listed();
  const GoalFacts facts = goals->Facts();
  int claimed = 0;
  for (const MilestoneDefinition* m : listed) claimed += goals->IsClaimed(*m) ? 1 : 0;
  if (summary)
    summary->text = std::to_string(claimed) + " of " + std::to_string(listed.size()) + " claimed, " +
                    std::to_string(goals->ClaimableCount()) + " to claim";
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    // With 5 rows, row 3 of page 2 shows entry 2 * 5 + 3 = 13 of the list.
    const size_t index = static_cast<size_t>(page) * rows.size() + i;
    ShowObject(row.object, index < listed.size());
    if (index >= listed.size()) {
      // Clearing the id makes the tap handlers ignore a row left over on the last page.
      row.id.clear();
      continue;
    }
    const MilestoneDefinition& m = *listed[index];
    const bool done = goals->IsClaimed(m);
    const bool ready = !done && goals->IsClaimable(m);
    row.id = m.id;
    if (row.icon) row.icon->picture = MilestoneIcon(m);
    if (row.title) row.title->text = m.title;
    if (row.task) row.task->text = goals->TaskOf(m);
    // A reached milestone shows a full bar even if its count has since fallen, since it can still
    // be claimed; only one still under way is measured against the facts.
    const double share = done || ready ? 1.0 : ProgressShare(m, facts);
    if (row.barFill) {
      row.barFill->fillAmount = static_cast<float>(share);
      row.barFill->color = done || ready ? doneBarColor : barColor;
    }
    if (row.progress)
      row.progress->text = done ? "Done" : ready ? "Reached!" : MilestoneProgressText(m, facts);
    if (row.reward) row.reward->text = "+" + std::to_string(m.gems);
    if (row.claimLabel) row.claimLabel->text = done ? "Claimed" : "Claim";
    if (row.claim) row.claim->interactable = ready;
    if (row.claimFace) row.claimFace->color = ready ? claimableFace : waitingFace;
  }
  ShowObject(pager, PageCount() > 1);
  if (pageText) pageText->text = std::to_string(page + 1) + " / " + std::to_string(PageCount());
}

void MilestonesWindowUI::OnClaimTap(size_t index) {
  GoalsManager* goals = GoalsManager::Instance;
  if (!goals || index >= rows.size() || rows[index].id.empty()) return;
  std::string message;
  // Looked up before the claim, because claimed milestones move to the end of the list and a
  // redraw may then put another id in this row. The title is still needed for the message.
  const MilestoneDefinition* m = goals->FindMilestone(rows[index].id);
  const bool claimed = goals->Claim(rows[index].id, message);
  if (status) status->text = claimed && m ? m->title + ": " + message : message;
  if (!claimed) ShakeLine(status);
  Refresh();
}

void MilestonesWindowUI::OnRefused(size_t index) {
  const GoalsManager* goals = GoalsManager::Instance;
  if (!goals || index >= rows.size() || rows[index].id.empty()) return;
  const MilestoneDefinition* m = goals->FindMilestone(rows[index].id);
  if (!m) return;
  // Changes nothing but the status line: a claimed milestone says so, any other shows how far it
  // has come.
  if (status)
    status->text = goals->IsClaimed(*m)
                       ? m->title + ": already claimed"
                       : m->title + ": " + MilestoneProgressText(*m, goals->Facts()) + " so far";
  ShakeLine(status);
  if (AudioManager::Instance) AudioManager::Instance->PlayOnRefusalEffect();
}

// [SECTION] The gem shop

void GemShopWindowUI::Start() {
  if (auto* window = Owner().GetComponent<WindowObject>()) {
    window->OnWindowOpenEvent.AddListener([this] {
      if (status) status->text.clear();
      // Puts away a question left from the last visit before the rows are drawn.
      Cancel();
      Refresh();
    });
    // Closing only forgets the item, which is enough to make Confirm do nothing; the panel itself
    // is hidden by Cancel at the next opening.
    window->OnWindowCloseEvent.AddListener([this] { pending_.clear(); });
  }
  if (GoalsManager::Instance) GoalsManager::Instance->OnChanged.AddListener([this] { Refresh(); });
  if (confirmBuy) confirmBuy->onClick.AddListener([this] { Confirm(); });
  if (confirmCancel) confirmCancel->onClick.AddListener([this] { Cancel(); });
  Refresh();
}

void GemShopWindowUI::Update() {
  // The time warps follow the income, the turbo its minutes left: while the shop is on screen
  // its lines are read again now and then.
  if (rows.empty() || !rows.front().object || !rows.front().object->ActiveInHierarchy()) return;
  // Time counts only while the first row is visible. Refresh resets the timer whoever called it,
  // so a redraw caused by OnChanged also postpones the next timed one.
  sinceRefresh_ += static_cast<float>(GetScene().DeltaTime());
  if (sinceRefresh_ >= kRefreshSeconds) Refresh();
}

void GemShopWindowUI::Refresh() {
  sinceRefresh_ = 0.0f;
  const GoalsManager* goals = GoalsManager::Instance;
  if (!goals) return;
  const int gems = EconomyManager::Instance ? EconomyManager::Instance->currentGems : 0;
  if (balance) balance->text = "You have " + std::to_string(gems) + (gems == 1 ? " gem" : " gems");
  // Rows and items are paired by position, without pages: 8 rows and 6 items leave rows 6 and 7
  // hidden.
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    ShowObject(row.object, i < goals->ShopItems.size());
    if (i >= goals->ShopItems.size()) {
      row.id.clear();
      continue;
    }
    const ShopItemDefinition& item = goals->ShopItems[i];
    const GoalsManager::Offer offer = goals->OfferOf(item);
    const bool buyable = offer.available && goals->CanAfford(item);
    row.id = item.id;
    if (row.icon) row.icon->picture = ShopItemIcon(item);
    if (row.title) row.title->text = item.title;
    if (row.gives) row.gives->text = offer.available ? offer.gives : offer.reason;
    if (row.price) row.price->text = std::to_string(item.gems);
    // Pressable whatever the gems: a tap that cannot buy is answered with the reason.
    if (row.buyFace) row.buyFace->color = buyable ? buyableFace : unavailableFace;
  }
  // Keeps an open question in step with its row, as what a time warp gives moves with the income.
  if (!pending_.empty())
    if (const ShopItemDefinition* item = goals->FindItem(pending_))
      if (confirmGives) confirmGives->text = goals->OfferOf(*item).gives;
}

void GemShopWindowUI::Ask(size_t index) {
  const GoalsManager* goals = GoalsManager::Instance;
  if (!goals || index >= rows.size() || rows[index].id.empty()) return;
  const ShopItemDefinition* item = goals->FindItem(rows[index].id);
  if (!item) return;
  const GoalsManager::Offer offer = goals->OfferOf(*item);
  const int gems = EconomyManager::Instance ? EconomyManager::Instance->currentGems : 0;
  // An item that is not for sale gives its own reason first, whatever the gems. Otherwise the
  // shortfall is named: a price of 30 with 12 gems held reads "18 more needed".
  if (!offer.available || !goals->CanAfford(*item)) {
    if (status)
      status->text = !offer.available
                         ? offer.reason
                         : "Not enough gems: " + std::to_string(item->gems - gems) + " more needed";
    ShakeLine(status);
    if (AudioManager::Instance) AudioManager::Instance->PlayOnRefusalEffect();
    return;
  }
  pending_ = item->id;
  if (confirmTitle) confirmTitle->text = item->title + " for " + std::to_string(item->gems) + " gems?";
  if (confirmGives) confirmGives->text = offer.gives;
  ShowObject(confirm, true);
  if (AudioManager::Instance) AudioManager::Instance->PlayOnButtonPressEffect();
}

void GemShopWindowUI::Confirm() {
  GoalsManager* goals = GoalsManager::Instance;
  // The id is copied because Cancel clears pending_. Cancelling before the purchase also means a
  // second tap finds no item and cannot buy twice. Buy judges the offer and the gems anew, as
  // either may have changed since Ask, so a refusal is still possible here.
  const std::string id = pending_;
  Cancel();
  if (!goals || id.empty()) return;
  std::string message;
  const ShopItemDefinition* item = goals->FindItem(id);
  const bool bought = goals->Buy(id, message);
  if (status) status->text = bought && item ? item->title + ": " + message : message;
  if (!bought) ShakeLine(status);
  Refresh();
}

void GemShopWindowUI::Cancel() {
  pending_.clear();
  ShowObject(confirm, false);
}

// [SECTION] The badge

void MilestonesBadgeUI::Start() {
  if (GoalsManager::Instance) GoalsManager::Instance->OnChanged.AddListener([this] { Refresh(); });
  Refresh();
}

void MilestonesBadgeUI::Refresh() {
  // Without a manager the count is 0, which hides the badge.
  const int claimable = GoalsManager::Instance ? GoalsManager::Instance->ClaimableCount() : 0;
  ShowObject(badge, claimable > 0);
  if (count) count->text = std::to_string(claimable);
}

}  // namespace sh
