#pragma once
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/services/DateTime.h"

namespace sh {

class Text;

// The offline-earnings window, and the check at launch that pays for the time away. Sits on
// the window's root, beside its WindowObject.
class OfflineEarningsUI : public Component {
 public:
  static OfflineEarningsUI* Instance;

  static constexpr double kMinimumAwayMinutes = 6.0;
  static constexpr double kMaximumPaidHours = 2.0;
  // When the game last went to the background or quit.
  static constexpr const char* kLastTimeOnlineKey = "LastTimeOnline";
  // Up to when time away has been paid for. Without it a launch that ends without a quit (a
  // crash, a kill) leaves "LastTimeOnline" as it was, and the next launch would pay the same
  // stretch again.
  static constexpr const char* kPaidUntilKey = "OfflineEarningsPaidUntil";

  Text* coinsAmountUIText = nullptr;
  Text* awayTimeUIText = nullptr;
  // What this launch paid; 0 when nothing.
  double lastPaid = 0.0;
  // What time away pays beyond the game's own rule (a rebuilt workshop's Night Shift): given
  // the time away and the rule's amount, the amount and the most hours it pays for. Empty: the
  // rule alone, two hours at most.
  struct AwayPay {
    double amount;
    double maxHours;
  };
  std::function<AwayPay(TimeSpan away, double standard)> PayFor;

  void Awake() override;
  void OnDestroy() override;

  // Requests the window (it waits behind an open one) and fills its two lines.
  void Show(const std::string& coinsAmount, TimeSpan awayTime, double maxHours = kMaximumPaidHours);
  // Pays the time since leaving, at most two hours' income, if at least six minutes passed.
  void CheckAwayTime();

  static std::string AwayTimeLine(TimeSpan awayTime, double maxHours = kMaximumPaidHours);
};

}  // namespace sh
