#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/services/NotificationService.h"

namespace sh {

class IFileSystem;
class ICommandRunner;

// How a reminder reaches a player whose game is closed.
enum class ClosedGameDelivery {
  Detect,             // decided at InitializeRuntime: a systemd user manager if one answers, else None
  SystemdUserTimers,  // one transient systemd user timer per reminder, running notify-send
  None,               // kept in the list only; shown if it comes due while the game runs
};

struct NotificationDeliveryOptions {
  // Shows a reminder that comes due while the game runs as a desktop notification.
  bool desktopWhileRunning = true;
  ClosedGameDelivery closedGame = ClosedGameDelivery::Detect;
  // Where the systemd user manager keeps its socket ("<dir>/systemd/private"); empty: $XDG_RUNTIME_DIR.
  std::string runtimeDir;
  // A themed icon name of the desktop's icon theme; the content's icons are phone resources.
  std::string desktopIcon = "appointment-soon";
};

// The local-notification service of the desktop. The pending list lives in a JSON file of
// the data folder, so reminders survive a restart; reminders are shown with notify-send.
//
// The badge number is the count of reminders that came due during this run of the game
// (each one delivered to the desktop once). It starts at 0 at every launch, since opening
// the game is what clears a badge; reminders that came due while the game was closed are
// not counted, as the player is back already.
class LocalNotificationService final : public INotificationService {
 public:
  LocalNotificationService(IFileSystem& fs, std::string pendingFilePath, ICommandRunner& runner,
                           NotificationDeliveryOptions options = {});

  bool IsRuntimeInitialized() const override { return runtimeInitialized_; }
  // Loads the pending list and settles how closed-game reminders are delivered.
  void InitializeRuntime() override;
  bool IsModuleInitialized() const override { return moduleInitialized_; }
  // Begins the module's initialisation; it completes on the next Poll.
  void InitializeModule() override;
  int Schedule(const NotificationContent& content, DateTime trigger) override;
  int GetBadgeNumber() const override { return badgeNumber_; }
  void FetchPending(std::function<void(std::vector<PendingNotification>)> callback) override;
  void Cancel(int id) override;
  void Poll(DateTime now) override;
  std::vector<PendingNotification> Pending() const override { return pending_; }
  bool Unreadable() const override { return unreadable_; }

  // The delivery in force (never Detect once the runtime is initialised).
  ClosedGameDelivery ClosedGameMode() const { return closedGame_; }
  // The systemd unit name of a reminder's timer, without the ".timer" suffix.
  static std::string UnitName(int id);

 private:
  void EnsureLoaded();
  void Load();
  ClosedGameDelivery DetectClosedGameDelivery();
  void Save();
  int AllocateId();
  void ScheduleClosedGameDelivery(const PendingNotification& notification);
  void ShowOnDesktop(const NotificationContent& content);
  void StopTimer(int id);
  void HandOverTimersDueSoon(DateTime now);
  void RetireOrDeliver(const PendingNotification& notification);
  void DeliverFetched();
  void DeliverDue(DateTime now);
  std::vector<std::string> NotifySendArgs(const NotificationContent& content) const;
  void LogOnce(bool& flag, const std::string& line);

  IFileSystem& fs_;
  const std::string path_;
  ICommandRunner& runner_;
  const NotificationDeliveryOptions options_;
  ClosedGameDelivery closedGame_;

  std::vector<PendingNotification> pending_;  // in the order scheduled
  std::vector<std::function<void(std::vector<PendingNotification>)>> fetches_;
  int nextId_ = 1;
  int badgeNumber_ = 0;
  bool loaded_ = false;
  bool unreadable_ = false;
  bool runtimeInitialized_ = false;
  bool moduleInitBegun_ = false;
  bool moduleInitialized_ = false;
  // The first Poll's time: reminders due by then came due while the game was closed.
  std::optional<DateTime> launchedAt_;
  // Reminders whose systemd timer was stopped: the game shows them itself.
  std::set<int> stoppedTimers_;
  bool loggedNoNotifySend_ = false;
  bool loggedNoSystemdRun_ = false;
  bool loggedSaveFailure_ = false;
};

}  // namespace sh
