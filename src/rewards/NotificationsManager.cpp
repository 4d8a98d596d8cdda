/*
 * Schedules, withdraws and restores the player's reminders through the device's notification
 * service. Each kind is a constant holding its name, text and delay; the name is also written into
 * the notification's user information, which is how a pending one is recognised later. Sending
 * goes straight through once the module is ready, while withdrawing and restoring first ask for
 * the pending list and finish in its callback.
 */
#include "rewards/NotificationsManager.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/services/NotificationService.h"
#include "platform/storage/PreferenceStore.h"
#include "rewards/DailyReward.h"
#include "rewards/GoldenPrinterManager.h"
#include "rewards/TimeManager.h"

namespace sh {

NotificationsManager* NotificationsManager::Instance = nullptr;

namespace {

using Kind = NotificationsManager::ReminderKind;

// Two hours is also where the standard offline pay stops growing
// (OfflineEarningsUI::kMaximumPaidHours).
constexpr Kind kOffline{NotificationsManager::kOfflineEarnings, "Come back to get your offline earnings!",
                        2.0};
constexpr Kind kGolden{NotificationsManager::kGoldenPrinter, "Come back to claim your golden printer gift!",
                       12.0};
constexpr Kind kDaily{NotificationsManager::kDailyReward, "Come back to get your daily bonus!", 24.0};

DateTime CurrentDateTime(const Scene& scene) {
  return TimeManager::Instance ? TimeManager::Instance->GetCurrentDateTime() : TimeManager::Now(scene);
}

}  // namespace

void NotificationsManager::Awake() {
  Instance = this;
  if (INotificationService* service = Service(); service && !service->IsRuntimeInitialized())
    service->InitializeRuntime();
}

// The module takes a frame or two to become ready and drops every request made before, so
// it is readied at launch: otherwise the first trip to the background of every run would
// lose its offline reminder.
void NotificationsManager::Start() { InitCheck(); }

void NotificationsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

INotificationService* NotificationsManager::Service() const { return GetScene().GetServices().notifications; }

// The call that starts the module still returns false, so Send drops its reminder rather than
// queueing it; a later call succeeds once the module reports ready.
bool NotificationsManager::InitCheck() {
  INotificationService* service = Service();
  if (!service) return false;
  if (service->IsModuleInitialized()) return true;
  service->InitializeModule();
  return false;
}

void NotificationsManager::SendOfflineNotification() { Send(kOffline); }
void NotificationsManager::SendGoldenPrinterReward(double afterHours) {
  // A copy takes the new delay, because kGolden is a shared constant: with afterHours 8 the
  // trigger is eight hours from now.
  Kind kind = kGolden;
  kind.delayHours = afterHours;
  Send(kind);
}
void NotificationsManager::SendDailyRewardNotification() { Send(kDaily); }
void NotificationsManager::CancelOfflineNotification() { CancelAll(kOffline); }
void NotificationsManager::CancelDailyRewardNotification() { CancelAll(kDaily); }

void NotificationsManager::CancelNotificationsOfKind(std::string_view name) {
  for (const ReminderKind* kind : {&kOffline, &kGolden, &kDaily})
    if (kind->name == name) CancelAll(*kind);
}

// Needs a service, so callers pass InitCheck first. The badge number is fixed here, at scheduling:
// two reminders built while the badge reads 0 both carry 1.
NotificationContent NotificationsManager::Content(const ReminderKind& kind) const {
  NotificationContent content;
  content.title = kTitle;
  content.body = kind.body;
  content.smallIcon = kIcon;
  content.largeIcon = kIcon;
  content.userInfo = {{std::string(kNameKey), std::string(kind.name)}};
  content.badgeNumber = Service()->GetBadgeNumber() + 1;
  return content;
}

// The player's choice is asked now, not at delivery, so a reminder already scheduled has to be
// withdrawn separately. Nothing here looks for a pending one of the same kind; two calls schedule
// two.
void NotificationsManager::Send(const ReminderKind& kind) {
  if (IsReminderWanted && !IsReminderWanted(kind.name)) return;
  if (!InitCheck()) return;
  INotificationService& service = *Service();
  const NotificationContent content = Content(kind);
  const DateTime now = CurrentDateTime(GetScene());
  const DateTime trigger = now + TimeSpan::FromHours(kind.delayHours);
  if (kind.name == kDailyReward)
    DebugLog::Log(DateTimeText::Format(now) + " " + DateTimeText::Format(trigger));
  service.Schedule(content, trigger);
}

void NotificationsManager::CancelAll(const ReminderKind& kind) {
  INotificationService* service = Service();
  if (!service) return;
  // Only the service and the kind are held: the list may arrive after this scene is gone.
  service->FetchPending([service, name = std::string(kind.name)](std::vector<PendingNotification> pending) {
    for (const PendingNotification& entry : pending) {
      const auto found = entry.content.userInfo.find(std::string(kNameKey));
      if (found != entry.content.userInfo.end() && found->second == name) service->Cancel(entry.id);
    }
  });
}

}  // namespace sh

namespace sh {

// Works out when the reminder was due, and gives up if that is unknown or at most a minute away. A
// daily bonus claimed at 09:00 on Monday is due at 09:00 on Tuesday; restored on Monday at 20:00,
// its reminder is set for that moment, not for 24 hours later.
void NotificationsManager::RestoreReminder(std::string_view name) {
  const Scene& scene = GetScene();
  std::optional<DateTime> due;
  const ReminderKind* kind = nullptr;
  if (name == kGoldenPrinter) {
    // The reminder of a twelve-hour timer fires when its prize is ready.
    kind = &kGolden;
    const PreferenceStore* prefs = scene.GetServices().prefs;
    if (prefs && prefs->GetString(GoldenPrinterManager::kStartedKey) == "true")
      due = TimeManager::ReadStored(scene, GoldenPrinterManager::kTimerKey);
  } else if (name == kDailyReward) {
    kind = &kDaily;
    if (const auto claimed = TimeManager::ReadStored(scene, DailyReward::kPlayDateOldKey))
      due = *claimed + TimeSpan::FromHours(kDaily.delayHours);
  }
  // The offline reminder is scheduled afresh at every trip to the background. A moment
  // less than a minute away (the new game's first golden wait of seconds) needs no reminder.
  if (!kind || !due || !(*due > CurrentDateTime(scene) + TimeSpan::FromSeconds(60))) return;
  if (IsReminderWanted && !IsReminderWanted(kind->name)) return;
  if (!InitCheck()) return;
  INotificationService* service = Service();
  // Built here and copied into the callback, which may run after this component is gone.
  const NotificationContent content = Content(*kind);
  service->FetchPending([service, content, trigger = *due, kindName = std::string(kind->name)](
                            std::vector<PendingNotification> pending) {
    for (const PendingNotification& entry : pending) {
      const auto found = entry.content.userInfo.find(std::string(kNameKey));
      // One pending reminder of the kind is enough; scheduling another would remind the player
      // twice.
      if (found != entry.content.userInfo.end() && found->second == kindName) return;
    }
    service->Schedule(content, trigger);
  });
}

}  // namespace sh
