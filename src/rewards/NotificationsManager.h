#pragma once
#include <functional>
#include <string_view>

#include "platform/engine/Component.h"

namespace sh {

class INotificationService;
struct NotificationContent;

// The three reminders that bring the player back, scheduled on the device's
// local-notification service.
class NotificationsManager : public Component {
 public:
  static NotificationsManager* Instance;

  static constexpr std::string_view kTitle = "Spoolhaven";
  static constexpr std::string_view kIcon = "ic_stat_goldprinter";
  // The user-information entry that tells the kinds apart.
  static constexpr std::string_view kNameKey = "name";
  static constexpr std::string_view kOfflineEarnings = "offlineearnings";
  static constexpr std::string_view kGoldenPrinter = "goldenprinter";
  static constexpr std::string_view kDailyReward = "dailyreward";

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // True once the notification module is ready; otherwise starts readying it.
  bool InitCheck();
  void SendOfflineNotification();
  // The reminder comes `afterHours` from now: the golden printer's wait (twelve hours, less with
  // a rebuilt workshop's Golden Hours).
  void SendGoldenPrinterReward(double afterHours = 12.0);
  void SendDailyRewardNotification();
  // The pending list arrives a frame or more later; the reminders go then.
  void CancelOfflineNotification();
  void CancelDailyRewardNotification();
  // Withdraws every pending reminder whose kind is `name` ("goldenprinter", ...).
  void CancelNotificationsOfKind(std::string_view name);
  // Schedules again the reminder of a kind the player switched back on, for the moment it
  // was due: the golden printer's at the stored end of its timer, the daily one a day after
  // the last claim; only when that moment is still to come and none of the kind is pending
  // then. It waits for the pending list, so a withdrawal asked for just before (the switch
  // going off) is done first and cannot take the new one away.
  void RestoreReminder(std::string_view name);

  // Asked before each reminder is scheduled, with the kind's name; a reminder the player
  // switched off is not scheduled. Unset, every reminder goes out.
  std::function<bool(std::string_view kind)> IsReminderWanted;

  struct ReminderKind {
    std::string_view name;
    std::string_view body;
    double delayHours;
  };

 private:
  INotificationService* Service() const;
  NotificationContent Content(const ReminderKind& kind) const;
  void Send(const ReminderKind& kind);
  void CancelAll(const ReminderKind& kind);
};

}  // namespace sh
