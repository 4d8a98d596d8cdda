#include "upgrades/UpgradeManagerUI.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/IncomeModel.h"
#include "core/NumberSystem.h"
#include "persistence/SaveController.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/IconPainter.h"
#include "platform/ui/Widgets.h"
#include "shell/AudioManager.h"
#include "shell/Burst.h"
#include "shell/ScalePop.h"
#include "shell/Shake.h"
#include "shell/Toast.h"
#include "upgrades/SaveablePrinterUpgrade.h"
#include "upgrades/UpgradeEffect.h"
#include "upgrades/UpgradesManagerUI.h"

namespace sh {
namespace {

constexpr const char* kMaxLevelText = "Max Level";
constexpr int kTenLevels = 10;
// Max never plans beyond this many levels in one tap, so a free upgrade with an enormous
// maximum in the data cannot stall a frame.
constexpr int kMostLevelsPerTap = 10'000;

// The data may name an icon without drawing it; the painter draws it from its name, once
// per name, since painting is slow and a picture never changes.
PicturePtr Drawable(PicturePtr icon) {
  if (!icon || icon->Drawn() || icon->name.empty()) return icon;
  static std::map<std::string, PicturePtr> painted;
  PicturePtr& picture = painted[icon->name];
  if (!picture) picture = PaintIconLater(icon->name);
  return picture;
}

bool HasMoney(double amount) {
  return EconomyManager::Instance && EconomyManager::Instance->HasMoney(amount);
}

double Money() { return EconomyManager::Instance ? EconomyManager::Instance->currentMoney : 0.0; }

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

bool UpgradeManagerUI::Bulk() const { return upgradesScreen && upgradesScreen->GetBuyMode() != BuyMode::One; }

UpgradeManagerUI::Purchase UpgradeManagerUI::PlannedPurchase() const {
  if (!upgradeItem || Level() >= MaxLevel()) return {};
  const int left =
      static_cast<int>(std::min<long long>(static_cast<long long>(MaxLevel()) - Level(), kMostLevelsPerTap));
  const BuyMode mode = upgradesScreen ? upgradesScreen->GetBuyMode() : BuyMode::One;
  if (mode == BuyMode::One) return {1, upgradeItem->GetUpgradePrice()};
  if (mode == BuyMode::Ten) {
    const int levels = std::min(kTenLevels, left);
    return {levels, upgradeItem->GetUpgradePriceForLevels(levels)};
  }
  // As many as the money pays for, added up in the order single purchases would pay; with
  // too little for even one, the row offers the next level at its price.
  const double money = Money();
  int levels = 0;
  double total = 0;
  while (levels < left) {
    const double next = total + upgradeItem->GetUpgradePriceAtLevel(Level() + levels);
    if (!(next <= money)) break;
    total = next;
    ++levels;
  }
  if (levels == 0) return {1, upgradeItem->GetUpgradePrice()};
  return {levels, total};
}

void UpgradeManagerUI::Init(SaveablePrinterUpgrade& item) {
  upgradeItem = &item;
  if (Upgrade_Icon) Upgrade_Icon->picture = Drawable(item.GetUpgradeIcon());
  if (Upgrade_NameText) Upgrade_NameText->text = item.GetUpgradeName();
  UpdateInfo();
  // A saved level above the maximum is never sold; the row says so instead of quoting a price.
  if (Level() > MaxLevel()) {
    if (Upgrade_Price) Upgrade_Price->text = kMaxLevelText;
    SetBuyable(false);
  }
  if (Upgrade_Button) Upgrade_Button->onClick.AddListener([this] { TryToUpgrade(); });
}

void UpgradeManagerUI::UpdateInfo() {
  const Purchase purchase = PlannedPurchase();
  std::string level = "Lvl " + std::to_string(Level());
  if (Bulk() && purchase.levels > 0) level += " → " + std::to_string(Level() + purchase.levels);
  // Max spends what the money allows on this one row: the row says how far that goes.
  const bool max = upgradesScreen && upgradesScreen->GetBuyMode() == BuyMode::Max;
  if (max && purchase.levels > 0)
    level += purchase.levels == 1 ? " (1 level)" : " (" + std::to_string(purchase.levels) + " levels)";
  if (Level_NumberText) Level_NumberText->text = level;
  if (Upgrade_Price) {
    Upgrade_Price->text = Bulk() && purchase.levels > 0 ? "$" + NumberSystem::OutputTwoNumbers(purchase.price)
                                                        : "$" + upgradeItem->GetUpgradePriceText();
  }
  UpdateEffect(purchase.levels);
}

void UpgradeManagerUI::UpdateEffect(int levels) {
  UpdateGain(levels);
  if (!Effect_Text || !GameManager::Instance) return;
  Effect_Text->text =
      UpgradeEffectText(*GameManager::Instance, upgradeItem->GetUpgradeName(), Level(), Level() + levels);
}

double UpgradeManagerUI::IncomeWith(int levels) const {
  const GameManager* game = GameManager::Instance;
  if (!game || !upgradeItem) return 0.0;
  income::IncomeLevels at = income::IncomeLevelsOf(*game);
  const std::string& name = upgradeItem->GetUpgradeName();
  at.SetLevel(name, at.Level(name) + levels);
  return income::IncomePerSecond(*game, at);
}

double UpgradeManagerUI::GainPerPrice() const {
  if (!upgradeItem || Level() >= MaxLevel()) return 0.0;
  const double price = upgradeItem->GetUpgradePrice();
  const double gain = IncomeWith(1) - IncomeWith(0);
  if (!(gain > 0.0)) return 0.0;
  // A free level is the best buy there is.
  return price > 0.0 ? gain / price : std::numeric_limits<double>::max();
}

std::string UpgradeManagerUI::GainText(double now, double after) {
  if (!(now > 0.0)) return after > 0.0 ? "+$" + NumberSystem::OutputTwoNumbers(after) + "/s" : "+0 %/s";
  const double percent = (after - now) / now * 100.0;
  if (!(percent > 0.0)) return "+0 %/s";
  if (percent >= 9.95) return fmt::format("+{:.0f} %/s", percent);
  if (percent >= 0.05) return fmt::format("+{:.1f} %/s", percent);
  return "+<0.1 %/s";
}

void UpgradeManagerUI::UpdateGain(int levels) {
  if (!Gain_Text || !upgradeItem) return;
  // At the maximum (or above it) nothing is for sale, so nothing is promised.
  Gain_Text->text = levels > 0 && Level() < MaxLevel() ? GainText(IncomeWith(0), IncomeWith(levels)) : "";
}

void UpgradeManagerUI::TryToUpgrade() {
  if (!upgradeItem) return;
  const int level = Level();
  if (level > MaxLevel()) return;
  if (level == MaxLevel()) {
    CanUpgradeUpgradeableButtonState();
    return;
  }
  const Purchase purchase = PlannedPurchase();
  if (!HasMoney(purchase.price)) return;
  upgradeItem->CurrentLevel = level + purchase.levels;
  EconomyManager::Instance->RemoveMoney(purchase.price);
  UpdateInfo();
  CallOnUpgradeUpgraded(purchase.levels);
}

void UpgradeManagerUI::CallOnUpgradeUpgraded(int levels) {
  DebugLog::Log("I just upgraded");
  // Each level is its own level-up for the listeners: ten printers bought are ten spawned.
  for (int i = 0; i < levels; ++i) upgradeItem->OnUpgradeLevelUp.Invoke();
  if (AudioManager::Instance) AudioManager::Instance->PlayOnUpgradeEffect();
  if (SaveController::Instance) SaveController::Instance->SaveGameValues();
  CanUpgradeUpgradeableButtonState();
  if (auto* pop = Owner().GetComponent<ScalePop>()) pop->Play();
  if (Upgrade_Button)
    if (auto* sparks = Upgrade_Button->Owner().GetComponent<Burst>()) sparks->Play();
}

bool UpgradeManagerUI::CanUpgradeUpgradeable() const {
  return upgradeItem && Level() < MaxLevel() && HasMoney(upgradeItem->GetUpgradePrice());
}

void UpgradeManagerUI::CanUpgradeUpgradeableButtonState() {
  if (!upgradeItem) return;
  const int level = Level();
  if (level < MaxLevel()) {
    // How many levels Max offers depends on the money, so its row follows every change.
    if (upgradesScreen && upgradesScreen->GetBuyMode() == BuyMode::Max) UpdateInfo();
    // Another upgrade's purchase changes what this one adds (more printers, a shorter refill).
    else
      UpdateGain(PlannedPurchase().levels);
    SetBuyable(HasMoney(PlannedPurchase().price));
  } else if (level == MaxLevel()) {
    if (Upgrade_Price) Upgrade_Price->text = kMaxLevelText;
    SetBuyable(false);
    UpdateEffect(0);
  }
}

void UpgradeManagerUI::ShowBuyMode() {
  if (!upgradeItem) return;
  UpdateInfo();
  if (Level() > MaxLevel()) {
    if (Upgrade_Price) Upgrade_Price->text = kMaxLevelText;
    return;
  }
  CanUpgradeUpgradeableButtonState();
}

void UpgradeManagerUI::SetBuyable(bool buyable) {
  if (!Upgrade_Button) return;
  Upgrade_Button->interactable = buyable;
  // Not a second, darker green: a button that cannot be pressed is plainly grey.
  if (auto* face = Upgrade_Button->Owner().GetComponent<Image>())
    face->color = buyable ? buyableFaceColor : unavailableFaceColor;
  // The lock is for a price out of reach, not for an upgrade that has no more levels.
  const bool locked = !buyable && upgradeItem && Level() < MaxLevel();
  if (LockIcon && LockIcon->Owner().ActiveSelf() != locked) LockIcon->Owner().SetActive(locked);
}

void UpgradeManagerUI::OnRefusedTap() {
  if (!upgradeItem) return;
  const std::string name = Upgrade_NameText ? Upgrade_NameText->text : std::string();
  if (Level() >= MaxLevel()) {
    Toast::Say(GetScene(), name + " is at its highest level");
    return;
  }
  if (Upgrade_Price)
    if (auto* shake = Upgrade_Price->Owner().GetComponent<Shake>()) shake->Play();
  if (AudioManager::Instance) AudioManager::Instance->PlayOnRefusalEffect();
  // The shake says no; the line says how far off the money is.
  const double money = EconomyManager::Instance ? EconomyManager::Instance->currentMoney : 0.0;
  const double missing = std::max(PlannedPurchase().price - money, 0.0);
  Toast::Say(GetScene(), "$" + NumberSystem::OutputTwoNumbers(missing) + " more for " + name);
}

}  // namespace sh
