#include "upgrades/UpgradeManagerUI.h"

#include <map>
#include <string>

#include "core/EconomyManager.h"
#include "persistence/SaveController.h"
#include "platform/engine/DebugLog.h"
#include "platform/render/IconPainter.h"
#include "platform/ui/Widgets.h"
#include "shell/AudioManager.h"
#include "upgrades/SaveablePrinterUpgrade.h"

namespace sh {
namespace {

constexpr const char* kMaxLevelText = "Max Level";

// The data may name an icon without drawing it; the painter draws it from its name, once
// per name, since painting is slow and a picture never changes.
PicturePtr Drawable(PicturePtr icon) {
  if (!icon || !icon->rgba.empty() || icon->iconMesh || icon->name.empty()) return icon;
  static std::map<std::string, PicturePtr> painted;
  PicturePtr& picture = painted[icon->name];
  if (!picture) picture = PaintIcon(icon->name);
  return picture;
}

bool HasMoney(double amount) {
  return EconomyManager::Instance && EconomyManager::Instance->HasMoney(amount);
}

}  // namespace

void UpgradeManagerUI::Start() {
  if (EconomyManager::Instance)
    EconomyManager::Instance->OnMoneyUpdates.AddListener([this] { CanUpgradeUpgradeableButtonState(); });
}

int UpgradeManagerUI::Level() const { return upgradeItem->CurrentLevel; }
int UpgradeManagerUI::MaxLevel() const {
  // A record without a definition has nothing to sell.
  return upgradeItem->PrinterUpgrade ? upgradeItem->PrinterUpgrade->Upgrade_MaxLevel
                                     : upgradeItem->CurrentLevel;
}

void UpgradeManagerUI::Init(SaveablePrinterUpgrade& item) {
  upgradeItem = &item;
  if (Upgrade_Icon) Upgrade_Icon->picture = Drawable(item.GetUpgradeIcon());
  if (Upgrade_NameText) Upgrade_NameText->text = item.GetUpgradeName();
  UpdateInfo();
  // A saved level above the maximum is never sold; the row says so instead of quoting a price.
  if (Level() > MaxLevel()) {
    if (Upgrade_Price) Upgrade_Price->text = kMaxLevelText;
    if (Upgrade_Button) Upgrade_Button->interactable = false;
  }
  if (Upgrade_Button) Upgrade_Button->onClick.AddListener([this] { TryToUpgrade(); });
}

void UpgradeManagerUI::UpdateInfo() {
  if (Level_NumberText) Level_NumberText->text = "Lvl " + std::to_string(Level());
  if (Upgrade_Price) Upgrade_Price->text = "$" + upgradeItem->GetUpgradePriceText();
}

void UpgradeManagerUI::TryToUpgrade() {
  if (!upgradeItem) return;
  const int level = Level();
  if (level > MaxLevel()) return;
  if (level == MaxLevel()) {
    CanUpgradeUpgradeableButtonState();
    return;
  }
  const double price = upgradeItem->GetUpgradePrice();
  if (!HasMoney(price)) return;
  upgradeItem->CurrentLevel = level + 1;
  EconomyManager::Instance->RemoveMoney(price);
  UpdateInfo();
  CallOnUpgradeUpgraded();
}

void UpgradeManagerUI::CallOnUpgradeUpgraded() {
  DebugLog::Log("I just upgraded");
  upgradeItem->OnUpgradeLevelUp.Invoke();
  if (AudioManager::Instance) AudioManager::Instance->PlayOnUpgradeEffect();
  if (SaveController::Instance) SaveController::Instance->SaveGameValues();
  CanUpgradeUpgradeableButtonState();
}

bool UpgradeManagerUI::CanUpgradeUpgradeable() const {
  return upgradeItem && Level() < MaxLevel() && HasMoney(upgradeItem->GetUpgradePrice());
}

void UpgradeManagerUI::CanUpgradeUpgradeableButtonState() {
  if (!upgradeItem) return;
  const int level = Level();
  if (level < MaxLevel()) {
    if (Upgrade_Button) Upgrade_Button->interactable = HasMoney(upgradeItem->GetUpgradePrice());
  } else if (level == MaxLevel()) {
    if (Upgrade_Price) Upgrade_Price->text = kMaxLevelText;
    if (Upgrade_Button) Upgrade_Button->interactable = false;
  }
}

}  // namespace sh
