/*
 * Runs the upgrade screen: its tabs, rows, buy-mode toggle and best-buy marks. Awake restores the
 * buy mode, GenerateUpgrades fills one category's panel, and Start selects the first tab and
 * subscribes to money changes, which from then on recount the tab badges and move the best-buy
 * marks. The entries of UpgradeCategories are the shared state: a category id is an index into
 * them, and a tab is found by searching them for its button pointer.
 */
#include "upgrades/UpgradesManagerUI.h"

#include <string>

#include "core/EconomyManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "upgrades/PrinterUpgradeCategory.h"
#include "upgrades/UpgradeButtonUI.h"
#include "upgrades/UpgradeManagerUI.h"

namespace sh {
namespace {

// A null tab or one without an Image is ignored, so SetCurrentButton may pass on a null selection.
void Tint(UpgradeButtonUI* tab, Color color) {
  if (!tab) return;
  if (auto* picture = tab->Owner().GetComponent<Image>()) picture->color = color;
}

// Serves both directions of the conversion. The names are what the preference store holds, so
// renaming one makes choices already saved under it read back as One.
constexpr std::pair<BuyMode, std::string_view> kBuyModeNames[] = {
    {BuyMode::One, "x1"}, {BuyMode::Ten, "x10"}, {BuyMode::Max, "max"}};

}  // namespace

std::string_view BuyModeName(BuyMode mode) {
  for (const auto& [m, name] : kBuyModeNames)
    if (m == mode) return name;
  return "x1";
}

BuyMode BuyModeFromName(std::string_view name) {
  for (const auto& [mode, n] : kBuyModeNames)
    if (n == name) return mode;
  return BuyMode::One;
}

void UpgradesManagerUI::Awake() {
  if (const PreferenceStore* prefs = GetScene().GetServices().prefs)
    buyMode = BuyModeFromName(prefs->GetString(kBuyModeKey, "x1"));
}

void UpgradesManagerUI::SetBuyMode(BuyMode mode) {
  buyMode = mode;
  // Without a store the mode still changes, but only for this run.
  if (PreferenceStore* prefs = GetScene().GetServices().prefs)
    prefs->SetString(kBuyModeKey, std::string(BuyModeName(mode)));
  for (UpgradeCategoriesManagerItem& entry : UpgradeCategories)
    for (UpgradeManagerUI* row : entry.UpgradeItems) row->ShowBuyMode();
  TintBuyModeButtons();
  OnBuyModeChanged.Invoke();
}

void UpgradesManagerUI::TintBuyModeButtons() {
  for (const auto& [mode, face] : BuyModeButtons)
    if (face)
      face->color = mode == buyMode ? printerUpgradesButtonActiveColor : printerUpgradesButtonInactiveColor;
}

void UpgradesManagerUI::Start() {
  TintBuyModeButtons();
  if (!UpgradeCategories.empty()) SetCurrentButton(UpgradeCategories.front().UpgradeCategoryButton);
  // The manager must exist by the time Start runs: without it no listener is added, and money
  // changes leave badges and tags as they are.
  if (EconomyManager::Instance)
    EconomyManager::Instance->OnMoneyUpdates.AddListener([this] {
      GetAvailableUpgradeableUpgradesAll();
      // Every purchase spends money, so the best buy is looked at again after each one.
      ShowBestBuy();
    });
  ShowBestBuy();
}

UpgradeManagerUI* UpgradesManagerUI::FindBestBuy() const {
  UpgradeManagerUI* best = nullptr;
  // Starting at zero with a strict comparison means a row that gains nothing is never chosen and a
  // tie keeps the earlier row: scores 0, 0.2, 0.5, 0.5 pick the third.
  double bestScore = 0.0;
  for (const UpgradeCategoriesManagerItem& entry : UpgradeCategories)
    for (UpgradeManagerUI* row : entry.UpgradeItems)
      if (const double score = row->GainPerPrice(); score > bestScore) {
        best = row;
        bestScore = score;
      }
  return best;
}

void UpgradesManagerUI::ShowBestBuy() {
  bestBuy_ = FindBestBuy();
  for (const UpgradeCategoriesManagerItem& entry : UpgradeCategories) {
    bool holdsBest = false;
    // Does not stop at the best row, because the tags of the rows after it still have to be
    // switched off.
    for (UpgradeManagerUI* row : entry.UpgradeItems) {
      if (row->BestBuyTag) row->BestBuyTag->SetActive(row == bestBuy_);
      holdsBest = holdsBest || row == bestBuy_;
    }
    if (entry.UpgradeCategoryButton && entry.UpgradeCategoryButton->BestBuyMark)
      entry.UpgradeCategoryButton->BestBuyMark->SetActive(holdsBest);
  }
}

UpgradeCategoriesManagerItem* UpgradesManagerUI::Entry(int id) {
  // With three entries, ids 0 to 2 pass while -1 and 3 give null. The pointer returned holds only
  // until the vector is resized.
  if (id < 0 || static_cast<size_t>(id) >= UpgradeCategories.size()) return nullptr;
  return &UpgradeCategories[static_cast<size_t>(id)];
}

void UpgradesManagerUI::GenerateUpgrades(PrinterUpgradeCategory& category, int id) {
  // More categories in the data than on the screen: the extra ones have nowhere to go.
  UpgradeCategoriesManagerItem* entry = Entry(id);
  if (!entry || !UpgradePrefab) return;
  SceneObject* spawn = entry->GetUpgradeSpawnContent();
  for (SaveablePrinterUpgrade& record : category.Category_Items) {
    SceneObject& copy = GetScene().Instantiate(UpgradePrefab, spawn);
    // Stable names, so scripts and tests reach a row by its path.
    copy.SetName("Row" + std::to_string(entry->UpgradeItems.size()));
    copy.transform.localPosition = Vec3(0.0f);
    copy.transform.localScale = Vec3(1.0f);
    if (auto* row = copy.GetComponent<UpgradeManagerUI>()) {
      // Set before the record is handed over, so the row already knows its screen while
      // AddUpgradeItem runs.
      row->upgradesScreen = this;
      entry->AddUpgradeItem(*row, record);
    }
  }
  // Counted after the loop, since the badge covers the rows that are in the entry by then.
  GetAvailableUpgradeableUpgradesNumber(id);
}

void UpgradesManagerUI::GetAvailableUpgradeableUpgradesNumber(int id) {
  UpgradeCategoriesManagerItem* entry = Entry(id);
  if (entry && entry->UpgradeCategoryButton)
    entry->UpgradeCategoryButton->SetAvailableBoostersNumber(entry->CheckForAvailableUpgrades());
}

void UpgradesManagerUI::GetAvailableUpgradeableUpgradesAll() {
  for (size_t id = 0; id < UpgradeCategories.size(); ++id)
    GetAvailableUpgradeableUpgradesNumber(static_cast<int>(id));
}

void UpgradesManagerUI::SetCurrentButton(UpgradeButtonUI* value) {
  // The old tab is tinted first, so choosing the tab that is already selected still ends with the
  // active colour.
  if (currentSelectedUpgradesButton) Tint(currentSelectedUpgradesButton, printerUpgradesButtonInactiveColor);
  currentSelectedUpgradesButton = value;
  HideOtherCategoriesContent(FindButtonsCategory(value));
  Tint(currentSelectedUpgradesButton, printerUpgradesButtonActiveColor);
}

UpgradeCategoriesManagerItem* UpgradesManagerUI::FindButtonsCategory(const UpgradeButtonUI* button) {
  for (UpgradeCategoriesManagerItem& entry : UpgradeCategories)
    if (entry.UpgradeCategoryButton == button) return &entry;
  return nullptr;
}

void UpgradesManagerUI::HideOtherCategoriesContent(const UpgradeCategoriesManagerItem* category) {
  // Compares addresses, so the argument must point into UpgradeCategories, not at a copy. Null
  // hides every panel.
  for (UpgradeCategoriesManagerItem& entry : UpgradeCategories) entry.ShowHideContent(&entry == category);
}

}  // namespace sh
