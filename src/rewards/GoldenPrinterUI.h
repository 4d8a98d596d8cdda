#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "rewards/GoldenPrinterReward.h"

namespace sh {

class Button;
class Image;
class Text;

// The golden-printer window: the time left, the claim button and the prize icons. Sits on
// the window's root, which stays active while the window is hidden, so the timer is polled
// (and the open button starts pulsing) with the window closed.
class GoldenPrinterUI : public Component {
 public:
  static GoldenPrinterUI* Instance;

  static constexpr const char* kTimeLeftPrefix = "Time left: ";
  static constexpr const char* kStartLabel = "Start";
  static constexpr const char* kWaitingLabel = "Waiting";
  static constexpr const char* kOpenLabel = "Open";
  static constexpr const char* kRestartLabel = "Restart";
  static constexpr double kTimerHours = 12.0;

  Text* TimeLeftUIText = nullptr;
  Button* claimUIButton = nullptr;
  // Its text also records which state the claim button is set up for.
  Text* claimUIButtonText = nullptr;
  // Prize icon places, hidden until a prize is shown.
  std::vector<Image*> Slots;
  // Beside each slot, what its prize brings ("+5.00K", "+5", the object's name); shown and
  // hidden with the slot. May be shorter than Slots.
  std::vector<Text*> SlotAmounts;
  bool canUpdate = false;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // Stops the poll, shows the prizes and offers "Restart".
  void ShowPrize(const std::vector<GoldenPrinterReward>& prizeList);
  // Arms another twelve hours and clears the prize display.
  void Restart();
  // "+5.00K" for money, "+5" for gems, the object's name for a merge object.
  static std::string PrizeAmountText(const GoldenPrinterReward& prize);

 private:
  void SetUpClaimButton(const std::string& timeLeft);
  void SetClaim(const char* label, void (GoldenPrinterUI::*onClick)());
  void StartTwelveHours();
  void OpenPrize();
};

}  // namespace sh
