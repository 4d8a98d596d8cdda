/*
 * Drives the golden-printer window by polling: each fixed tick asks the manager for its time-left
 * text, shows it, and picks the claim button's label and action from that same text. Clicks are
 * passed on to the manager. ShowPrize stops the polling and leaves the prizes up with a button
 * that restarts; Restart arms the timer and lets the polling go on. canUpdate switches between
 * those two modes.
 */
#include "rewards/GoldenPrinterUI.h"

#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "rewards/GoldenPrinterManager.h"
#include "shell/ButtonAnimation.h"

namespace sh {

GoldenPrinterUI* GoldenPrinterUI::Instance = nullptr;

std::string GoldenPrinterUI::PrizeAmountText(const GoldenPrinterReward& prize) {
  switch (prize.Type) {
    case GoldenPrinterReward::RewardType::Coins:
      return "+" + NumberSystem::OutputTwoNumbers(prize.Amount);
    case GoldenPrinterReward::RewardType::Gems:
      // The cast drops the fraction, since to_string on a double would print 5 as "5.000000".
      return "+" + std::to_string(static_cast<long long>(prize.Amount));
    case GoldenPrinterReward::RewardType::Object: {
      // The amount is a merge level counted from 1, while the object list is indexed from 0: level
      // 1 asks for index 0. Without a manager or an object the text falls back to "Level 1".
      const PrinterObject* object =
          GameManager::Instance ? GameManager::Instance->GetObjectByIndex(static_cast<int>(prize.Amount) - 1)
                                : nullptr;
      return object ? object->ObjectName : "Level " + std::to_string(static_cast<int>(prize.Amount));
    }
  }
  return "";
}

void GoldenPrinterUI::Awake() { Instance = this; }

void GoldenPrinterUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GoldenPrinterUI::Start() {
  const GoldenPrinterManager* manager = GoldenPrinterManager::Instance;
  // With no manager yet, polling is switched on and FixedUpdate does nothing until one exists.
  canUpdate = !(manager && manager->IsPrizeOpened());
  if (canUpdate) return;
  // Opened before the last quit and not restarted: the window is where it was left, with
  // the countdown run out and only "Restart" to press.
  if (TimeLeftUIText)
    TimeLeftUIText->text = std::string(kTimeLeftPrefix) + GoldenPrinterManager::FormatTimeLeft({});
  SetClaim(kRestartLabel, &GoldenPrinterUI::Restart);
}

void GoldenPrinterUI::FixedUpdate() {
  if (!canUpdate || !GoldenPrinterManager::Instance) return;
  const std::string timeLeft = GoldenPrinterManager::Instance->GetTimeLeft();
  if (TimeLeftUIText) TimeLeftUIText->text = kTimeLeftPrefix + timeLeft;
  SetUpClaimButton(timeLeft);
}

void GoldenPrinterUI::SetUpClaimButton(const std::string& timeLeft) {
  struct State {
    const char* pollResult;  // null: any other result
    const char* label;
    void (GoldenPrinterUI::*onClick)();  // null: not clickable, listeners kept
  };
  static constexpr State kStates[] = {
      {GoldenPrinterManager::kNotStarted, kStartLabel, &GoldenPrinterUI::StartTwelveHours},
      {GoldenPrinterManager::kRewardAvailable, kOpenLabel, &GoldenPrinterUI::OpenPrize},
      {nullptr, kWaitingLabel, nullptr},
  };
  // The search stops at the first row that matches or at the null row, so the null row has to stay
  // last. A countdown such as "0:05:03" and the empty text both end there, on "Waiting".
  const State* state = &kStates[0];
  while (state->pollResult && timeLeft != state->pollResult) ++state;
  // Set up once per state, so a poll on every tick adds no second listener.
  if (claimUIButtonText && claimUIButtonText->text == state->label) return;
  if (state->onClick) {
    SetClaim(state->label, state->onClick);
    return;
  }
  if (claimUIButton) claimUIButton->interactable = false;
  if (claimUIButtonText) claimUIButtonText->text = state->label;
}

// Clearing first leaves one listener, so a click runs one action whatever the button did before.
void GoldenPrinterUI::SetClaim(const char* label, void (GoldenPrinterUI::*onClick)()) {
  if (claimUIButton) {
    claimUIButton->onClick.RemoveAllListeners();
    claimUIButton->onClick.AddListener([this, onClick] { (this->*onClick)(); });
    claimUIButton->interactable = true;
  }
  if (claimUIButtonText) claimUIButtonText->text = label;
}

void GoldenPrinterUI::StartTwelveHours() {
  if (GoldenPrinterManager::Instance)
    GoldenPrinterManager::Instance->StartTimer(GoldenPrinterManager::Instance->PrizeHours);
}

void GoldenPrinterUI::OpenPrize() {
  if (GoldenPrinterManager::Instance) GoldenPrinterManager::Instance->OpenPrize();
}

void GoldenPrinterUI::ShowPrize(const std::vector<GoldenPrinterReward>& prizeList) {
  canUpdate = false;
  // Prizes beyond the last slot are not shown, and a null slot uses up its prize: the next prize
  // still goes to the next index.
  for (size_t i = 0; i < prizeList.size() && i < Slots.size(); ++i) {
    if (!Slots[i]) continue;
    Slots[i]->Owner().SetActive(true);
    Slots[i]->picture = prizeList[i].GetPrizeIcon();
    if (i < SlotAmounts.size() && SlotAmounts[i]) {
      // A prize of several objects (a rebuilt workshop's Golden Twins) says how many.
      const int objects = GoldenPrinterManager::Instance ? GoldenPrinterManager::Instance->PrizeObjects : 1;
      const bool several = prizeList[i].Type == GoldenPrinterReward::RewardType::Object && objects > 1;
      SlotAmounts[i]->text = PrizeAmountText(prizeList[i]) + (several ? " ×" + std::to_string(objects) : "");
      SlotAmounts[i]->Owner().SetActive(true);
    }
  }
  SetClaim(kRestartLabel, &GoldenPrinterUI::Restart);
}

void GoldenPrinterUI::Restart() {
  if (GoldenPrinterManager* manager = GoldenPrinterManager::Instance)
    manager->StartTimer(manager->PrizeHours);
  // After ShowPrize the button still reads "Restart", which matches no poll state, so the next
  // poll sets it up afresh.
  canUpdate = true;
  for (Image* slot : Slots)
    if (slot) slot->Owner().SetActive(false);
  for (Text* amount : SlotAmounts)
    if (amount) amount->Owner().SetActive(false);
  if (GoldenPrinterManager* manager = GoldenPrinterManager::Instance)
    if (manager->OpenGoldenPrinterButton) manager->OpenGoldenPrinterButton->SetCanPlay(false);
}

}  // namespace sh
