// The reminders: what each kind carries, the module that is not ready yet, and withdrawals
// that take only their own kind once the pending list arrives.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/services/Clock.h"
#include "platform/services/NotificationService.h"
#include "rewards/NotificationsManager.h"
#include "rewards/RewardsScene.h"
#include "rewards/TimeManager.h"

namespace sh::test {
namespace {

// A notification service whose module becomes ready, and whose pending list arrives, only
// when the test says so.
class FakeNotificationService final : public INotificationService {
 public:
  bool IsRuntimeInitialized() const override { return runtime; }
  void InitializeRuntime() override { runtime = true; }
  bool IsModuleInitialized() const override { return module; }
  // Only counts the request and leaves `module` false, so the manager keeps meeting a module that
  // is not ready until a test sets the flag itself.
  void InitializeModule() override { ++moduleInitRequests; }
  int Schedule(const NotificationContent& content, DateTime trigger) override {
    pending.push_back({nextId, content, trigger});
    return nextId++;
  }
  int GetBadgeNumber() const override { return badge; }
  void FetchPending(std::function<void(std::vector<PendingNotification>)> callback) override {
    // The callback is kept instead of called, which leaves a gap between asking for the list and
    // getting it.
    fetches.push_back(std::move(callback));
  }
  void Cancel(int id) override {
    std::erase_if(pending, [id](const PendingNotification& n) { return n.id == id; });
  }
  void Poll(DateTime) override {}
  std::vector<PendingNotification> Pending() const override { return pending; }

  // Moves the waiting callbacks out before running them, so one that fetches again is queued for
  // the next delivery and does not grow the vector being looped over. Each callback takes its list
  // by value, so it can call Cancel, which erases from `pending`, while walking its own copy.
  void DeliverFetched() {
    auto waiting = std::move(fetches);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    fetches.clear();
    for (auto& callback : waiting) callback(pending);
  }
  // Puts an entry straight into the list under an id the test picks, without going through
  // Schedule or moving `nextId`.
  void Add(int id, std::map<std::string, std::string> userInfo) {
    NotificationContent content;
    content.userInfo = std::move(userInfo);
    pending.push_back({id, content, DateTime{}});
  }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const auto& n : pending) ids.push_back(n.id);
    return ids;
  }

  bool runtime = false;
  bool module = false;
  int moduleInitRequests = 0;
  int badge = 0;
  // Starts well above the small ids the tests pass to Add, so a scheduled entry does not share an
  // id with an added one.
  int nextId = 100;
  std::vector<PendingNotification> pending;
  std::vector<std::function<void(std::vector<PendingNotification>)>> fetches;
};

class Reminder : public ::testing::Test {
 protected:
  // The services are set before the components are added, because the manager readies the runtime
  // at creation. By the end of the first frame the manager has asked for the module once, and the
  // first test counts on that.
  void SetUp() override {
    scene.GetServices().notifications = &service;
    scene.GetServices().clock = &clock;
    scene.BeginBuild();
    SceneObject& object = scene.CreateObject("Managers");
    object.AddComponent<TimeManager>();
    manager = &object.AddComponent<NotificationsManager>();
    scene.EndBuild();
    scene.Frame(1.0 / 60.0);
  }

  FakeNotificationService service;
  Scene scene{1};
  // The clock reads the scene's time through `this`, so `scene` has to stay declared above it:
  // members are built in order and destroyed in reverse. For the same reason `service` stands
  // above the scene that is given a pointer to it.
  GameTimeClock clock{At(2026, 12, 23, 9, 30, 0), [this] { return scene.Time(); }};
  NotificationsManager* manager = nullptr;
};

TEST_F(Reminder, ARequestBeforeTheModuleIsReadyIsDroppedAndLaterOnesGoThrough) {
  EXPECT_TRUE(service.runtime) << "the runtime is readied at creation";
  EXPECT_GE(service.moduleInitRequests, 1) << "the module is readied at launch";
  manager->SendOfflineNotification();
  EXPECT_TRUE(service.pending.empty());
  // Exactly two: one request from SetUp and one from the dropped call.
  EXPECT_EQ(service.moduleInitRequests, 2) << "a dropped request asks for the module again";

  service.module = true;
  manager->SendOfflineNotification();
  // One entry, not two: the request dropped earlier is not replayed once the module is ready.
  EXPECT_EQ(service.pending.size(), 1u);
}

TEST_F(Reminder, EachKindCarriesItsContentTheNextBadgeAndItsDelayFromNow) {
  // `name` serves both as the expected user info value and as the trace label, and `delayHours` is
  // counted from the clock at the moment of sending.
  struct Case {
    std::function<void(NotificationsManager&)> send;
    const char* name;
    const char* body;
    double delayHours;
  };
  const Case cases[] = {
      {[](NotificationsManager& m) { m.SendOfflineNotification(); }, "offlineearnings",
       "Come back to get your offline earnings!", 2},
      {[](NotificationsManager& m) { m.SendGoldenPrinterReward(); }, "goldenprinter",
       "Come back to claim your golden printer gift!", 12},
      {[](NotificationsManager& m) { m.SendDailyRewardNotification(); }, "dailyreward",
       "Come back to get your daily bonus!", 24},
  };
  service.module = true;
  // Moves the clock off its starting value, so a trigger counted from an earlier reading would not
  // match.
  clock.Advance(0.25);
  // Starts at 3 and rises with each case, so the expected badges are 4, 5 and 6. A fixed number,
  // or the length of the pending list, could not pass for the service's badge plus one.
  int badge = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.badge = badge;
    // Emptied for each case, so that entry 0 below is the one this case sent.
    service.pending.clear();
    DebugLog::Clear();
    c.send(*manager);
    ASSERT_EQ(service.pending.size(), 1u);
    const PendingNotification& sent = service.pending[0];
    EXPECT_EQ(sent.content.title, "Spoolhaven");
    EXPECT_EQ(sent.content.body, c.body);
    EXPECT_EQ(sent.content.smallIcon, "ic_stat_goldprinter");
    EXPECT_EQ(sent.content.largeIcon, "ic_stat_goldprinter");
    EXPECT_EQ(sent.content.userInfo, (std::map<std::string, std::string>{{"name", c.name}}));
    EXPECT_EQ(sent.content.badgeNumber, badge + 1);
    EXPECT_EQ(sent.trigger, clock.Now() + TimeSpan::FromHours(c.delayHours));
    // The line a daily reminder logs: the time now, a space, and the time 24 hours on.
    const std::string dailyLine =
        DateTimeText::Format(clock.Now()) + " " + DateTimeText::Format(clock.Now() + TimeSpan::FromHours(24));
    // Works in both directions: the daily case must log the line, and the other two must not. The
    // log is cleared before each send so that an earlier case cannot decide the result.
    EXPECT_EQ(DebugLog::Contains(dailyLine), std::string(c.name) == "dailyreward");
    ++badge;
  }
}

// Only ids 1 and 6 hold "offlineearnings" under the key "name". Id 3 has no user info at all and
// id 4 has the right value under another key, so both must survive the withdrawal.
TEST_F(Reminder, AWithdrawalWaitsForTheListAndTakesOnlyItsOwnKind) {
  service.Add(1, {{"name", "offlineearnings"}});
  service.Add(2, {{"name", "goldenprinter"}});
  service.Add(3, {});
  service.Add(4, {{"kind", "offlineearnings"}});
  service.Add(5, {{"name", "dailyreward"}});
  service.Add(6, {{"name", "offlineearnings"}});
  manager->CancelOfflineNotification();
  EXPECT_EQ(service.pending.size(), 6u) << "nothing goes before the list arrives";
  service.DeliverFetched();
  EXPECT_EQ(service.Ids(), (std::vector<int>{2, 3, 4, 5}));

  // The first delivery used up its callback, so this withdrawal has to make a fetch of its own; it
  // takes id 5 alone.
  manager->CancelDailyRewardNotification();
  service.DeliverFetched();
  EXPECT_EQ(service.Ids(), (std::vector<int>{2, 3, 4}));
}

TEST(Reminders, TheBackgroundSchedulesTheOfflineReminderAndComingBackWithdrawsItAFrameLater) {
  GameHarness game;
  game.Launch();
  game.Tap(TilePath(0));  // a daily reminder, which the withdrawal leaves alone
  game.Run(1.0);
  const DateTime leftAt = game.Now();
  game.Session().Background();
  auto pending = Reminders(game);
  // Stops the test here if the reminder is missing, since the next check dereferences the result
  // of find.
  ASSERT_EQ(pending.count("offlineearnings"), 1u);
  EXPECT_EQ(pending.find("offlineearnings")->second,
            FormatIsoDateTime((leftAt + TimeSpan::FromHours(2)).WholeSeconds()));
  EXPECT_EQ(Pref(game, "LastTimeOnline"), DateTimeText::Format(leftAt));

  game.Session().Foreground();
  // Coming back only asks for the list; the cancelling happens when the list is delivered, during
  // the next frame.
  EXPECT_EQ(Reminders(game).count("offlineearnings"), 1u) << "the pending list has not arrived yet";
  game.Session().Frame();
  pending = Reminders(game);
  EXPECT_EQ(pending.count("offlineearnings"), 0u);
  EXPECT_EQ(pending.count("dailyreward"), 1u);
}

}  // namespace
}  // namespace sh::test
