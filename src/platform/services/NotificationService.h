#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/services/DateTime.h"

namespace sh {

struct NotificationContent {
  std::string title;
  std::string body;
  std::string smallIcon;
  std::string largeIcon;
  std::map<std::string, std::string> userInfo;
  int badgeNumber = 0;
};

struct PendingNotification {
  int id = 0;
  NotificationContent content;
  DateTime trigger;
};

// The device's local-notification service.
class INotificationService {
 public:
  virtual ~INotificationService() = default;
  virtual bool IsRuntimeInitialized() const = 0;
  virtual void InitializeRuntime() = 0;
  // The notification module becomes ready some frames after InitializeModule.
  virtual bool IsModuleInitialized() const = 0;
  virtual void InitializeModule() = 0;
  // Schedules a notification at `trigger`; returns its id.
  virtual int Schedule(const NotificationContent& content, DateTime trigger) = 0;
  // The application icon's current badge number.
  virtual int GetBadgeNumber() const = 0;
  // Asks for the pending notifications; `callback` receives them on a later Poll.
  virtual void FetchPending(std::function<void(std::vector<PendingNotification>)> callback) = 0;
  virtual void Cancel(int id) = 0;
  // Called once per frame: finishes initialisation, delivers fetched lists, shows due ones.
  virtual void Poll(DateTime now) = 0;
  // The pending list as it stands (for the state dump).
  virtual std::vector<PendingNotification> Pending() const = 0;
  // True when the service's stored list was there but could not be read: it keeps its writes
  // back (an empty list written over it would lose the reminders and reuse their ids), and the
  // game pays no reward this run, since each reward schedules a reminder.
  virtual bool Unreadable() const { return false; }
};

}  // namespace sh
