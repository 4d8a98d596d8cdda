// A host hands the session services of its own device (a phone's alarm and notification
// service in place of the desktop's), and the game uses them and nothing else.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/headless/HeadlessBackend.h"
#include "platform/services/NotificationService.h"
#include "scene/GameSession.h"

namespace sh {
namespace {

// Answers at once where a real device may take time: the module is ready as soon as it is asked
// for, and a fetch calls back before it returns.
class DeviceReminders final : public INotificationService {
 public:
  bool IsRuntimeInitialized() const override { return runtime; }
  void InitializeRuntime() override { runtime = true; }
  bool IsModuleInitialized() const override { return module; }
  void InitializeModule() override { module = true; }
  int Schedule(const NotificationContent& content, DateTime trigger) override {
    pending.push_back({static_cast<int>(pending.size()) + 1, content, trigger});
    return pending.back().id;
  }
  int GetBadgeNumber() const override { return 0; }
  void FetchPending(std::function<void(std::vector<PendingNotification>)> callback) override {
    // The callback gets its own copy of the list, so it may call Cancel while going through it.
    callback(pending);
  }
  void Cancel(int id) override {
    std::erase_if(pending, [id](const PendingNotification& n) { return n.id == id; });
  }
  // Counts the calls, which shows that the session drives the host's service as it runs.
  void Poll(DateTime) override { ++polls; }
  std::vector<PendingNotification> Pending() const override { return pending; }

  bool runtime = false;
  bool module = false;
  int polls = 0;
  std::vector<PendingNotification> pending;
};

TEST(SessionServices, AHostsOwnReminderServiceCarriesTheRemindersAndTheDesktopsIsNotMade) {
  std::string folder = (std::filesystem::temp_directory_path() / "spoolhaven-services-XXXXXX").string();
  // mkdtemp replaces the six X's inside the string's own buffer, so `folder` holds the real name
  // from here on.
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  // Declared before the session, which gets only a pointer to it, so it outlives the session.
  DeviceReminders reminders;
  HeadlessBackend backend;
  SessionOptions options;
  options.dataDir = folder;
  options.now = DateTime::FromCivil({2026, 12, 23, 12, 0, 0});
  options.notifications = &reminders;
  std::string error;
  {
    // The inner block ends the session before the folder is checked, so a list written as late as
    // Quit would still be found.
    auto game = GameSession::Create(options, backend, error);
    ASSERT_NE(game, nullptr) << error;
    game->RunSeconds(1.0);
    // Going to the background schedules the offline reminder, which is why the newest entry is the
    // one examined below.
    game->Background();
    game->RunSeconds(0.1);
    EXPECT_TRUE(reminders.runtime);
    EXPECT_GT(reminders.polls, 0);
    // The checks below call back(), which needs a list that is not empty.
    ASSERT_FALSE(reminders.pending.empty());
    EXPECT_EQ(reminders.pending.back().content.userInfo["name"], "offlineearnings");
    // The session's reported state must show the same reminder, so it reads from the host's
    // service too.
    EXPECT_EQ(game->State()["notifications"].back()["name"], "offlineearnings");
    game->Quit();
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "/notifications.json")) << "the desktop's list was made";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace sh
