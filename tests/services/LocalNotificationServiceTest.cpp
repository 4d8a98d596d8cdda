/*
 * Runs the reminder service against a fake file system and a command runner that records argument
 * lists, so no real timer or notification is made. Tests schedule reminders at offsets from one
 * fixed launch time and drive delivery by handing Poll a later time, so nothing waits on a clock.
 * Launching again on the same fake files acts as a restart and shows what was saved. The results
 * are read from the recorded commands, the pending list, the badge and the debug log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/DebugLog.h"
#include "platform/services/CommandRunner.h"
#include "platform/services/LocalNotificationService.h"
#include "platform/storage/FakeFileSystem.h"

namespace sh {
namespace {

using Argv = std::vector<std::string>;

const std::string kFolder = "/home/player/.local/share/spoolhaven";
const std::string kPath = kFolder + "/notifications.json";
const DateTime kLaunch = DateTime::FromCivil({2026, 12, 23, 7, 27, 33});

DateTime Later(double seconds) { return kLaunch + TimeSpan::FromSeconds(seconds); }

NotificationContent Reminder(const std::string& body, const std::string& kind) {
  NotificationContent c;
  c.title = "Spoolhaven";
  c.body = body;
  c.smallIcon = "ic_stat_goldprinter";
  c.largeIcon = "ic_stat_goldprinter";
  c.userInfo = {{"name", kind}};
  c.badgeNumber = 1;
  return c;
}

// The bare -- ends option parsing, so a title that begins with a dash still arrives as text. The
// icon is a fixed name, not the smallIcon carried by the content.
Argv NotifySend(const std::string& title, const std::string& body) {
  return {"notify-send", "--app-name", "Spoolhaven", "--icon", "appointment-soon", "--", title, body};
}

// Counts matches instead of just finding one, so a test can prove that a message was logged
// exactly once or not at all.
int LogLinesContaining(const std::string& needle) {
  const auto lines = DebugLog::Last(10000);
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return l.find(needle) != l.npos; }));
}

class LocalNotifications : public ::testing::Test {
 protected:
  // The log is shared by the whole process, so lines left by an earlier test would upset the exact
  // counts taken through LogLinesContaining.
  void SetUp() override { DebugLog::Clear(); }

  // A fresh service on the same file, as after a restart of the game.
  std::unique_ptr<LocalNotificationService> Launch(ClosedGameDelivery mode = ClosedGameDelivery::None) {
    NotificationDeliveryOptions options;
    options.closedGame = mode;
    auto service = std::make_unique<LocalNotificationService>(fs, kPath, runner, options);
    service->InitializeRuntime();
    return service;
  }

  std::vector<int> Ids(const INotificationService& service) const {
    std::vector<int> ids;
    for (const auto& n : service.Pending()) ids.push_back(n.id);
    return ids;
  }

  // Shared by the services that Launch makes: the files carry state from one launch to the next,
  // and runs gathers their commands in order.
  FakeFileSystem fs;
  RecordingCommandRunner runner;
};

TEST_F(LocalNotifications, PendingListAndIdsSurviveARestart) {
  // The newline, quotes, backslash and non-ASCII letter must survive being written to JSON and
  // read back.
  const NotificationContent tricky = Reminder("Line one\nline \"two\" \\ ü", "dailyreward");
  {
    auto first = Launch();
    EXPECT_EQ(first->Schedule(Reminder("Come back!", "offlineearnings"), Later(7200.5)), 1);
    EXPECT_EQ(first->Schedule(tricky, Later(86400)), 2);
  }
  ASSERT_TRUE(fs.DurableContent(kPath)) << "written with a synced, atomic write";
  auto second = Launch();
  const auto pending = second->Pending();
  ASSERT_EQ(pending.size(), 2u);
  // Scheduled at 7200.5 seconds but read back as 7200, since the saved trigger holds whole
  // seconds.
  EXPECT_EQ(pending[0].trigger, Later(7200));
  EXPECT_EQ(pending[1].id, 2);
  EXPECT_EQ(pending[1].trigger, Later(86400));
  EXPECT_EQ(pending[1].content.body, tricky.body);
  EXPECT_EQ(pending[1].content.userInfo, tricky.userInfo);
  EXPECT_EQ(pending[1].content.smallIcon, "ic_stat_goldprinter");
  EXPECT_EQ(pending[1].content.badgeNumber, 1);
  EXPECT_EQ(second->Schedule(Reminder("x", "goldenprinter"), Later(60)), 3) << "ids never repeat";
}

TEST_F(LocalNotifications, CancelRemovesOnlyThatIdAndIsKept) {
  {
    auto service = Launch();
    for (int i = 0; i < 3; ++i) service->Schedule(Reminder("r", "offlineearnings"), Later(100 + i));
    service->Cancel(2);
    // Cancelling an id twice, or one that was never given out, changes nothing.
    service->Cancel(2);
    service->Cancel(99);
    EXPECT_EQ(Ids(*service), (std::vector<int>{1, 3}));
  }
  EXPECT_EQ(Ids(*Launch()), (std::vector<int>{1, 3}));
}

TEST_F(LocalNotifications, ModuleBecomesReadyOnTheNextPoll) {
  auto service = Launch();
  EXPECT_TRUE(service->IsRuntimeInitialized());
  EXPECT_FALSE(service->IsModuleInitialized());
  service->Poll(kLaunch);
  EXPECT_FALSE(service->IsModuleInitialized()) << "nothing asked for it yet";
  // This only files the request; the next Poll completes it, so a caller must keep polling before
  // the module reports ready.
  service->InitializeModule();
  EXPECT_FALSE(service->IsModuleInitialized());
  service->Poll(Later(0.02));
  EXPECT_TRUE(service->IsModuleInitialized());
}

TEST_F(LocalNotifications, FetchAnswersOnTheNextPollAndMayCancelFromTheCallback) {
  auto service = Launch();
  service->Schedule(Reminder("a", "offlineearnings"), Later(7200));
  service->Schedule(Reminder("b", "dailyreward"), Later(86400));
  service->Schedule(Reminder("c", "offlineearnings"), Later(7300));
  int calls = 0;
  // The callback gets its own vector by value, so Cancel can shrink the service's list while the
  // loop runs. Ids 1 and 3 carry offlineearnings and go; 2 stays.
  service->FetchPending([&](std::vector<PendingNotification> pending) {
    ++calls;
    EXPECT_EQ(pending.size(), 3u);
    for (const auto& n : pending)
      if (n.content.userInfo.at("name") == "offlineearnings") service->Cancel(n.id);
  });
  EXPECT_EQ(calls, 0) << "the list arrives later, never at once";
  service->Poll(kLaunch);
  EXPECT_EQ(calls, 1);
  service->Poll(Later(1));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Ids(*service), (std::vector<int>{2}));
}

TEST_F(LocalNotifications, DueReminderIsShownOnceThenDropped) {
  auto service = Launch();
  service->Poll(kLaunch);
  service->Schedule(Reminder("Come back to get your daily bonus!", "dailyreward"), Later(10));
  // Not yet due at 9.9 seconds, but due at exactly 10; the poll at 11 proves there is no repeat.
  service->Poll(Later(9.9));
  EXPECT_TRUE(runner.runs.empty());
  EXPECT_EQ(service->GetBadgeNumber(), 0);
  service->Poll(Later(10));
  service->Poll(Later(11));
  ASSERT_EQ(runner.runs.size(), 1u);
  EXPECT_EQ(runner.runs[0], NotifySend("Spoolhaven", "Come back to get your daily bonus!"));
  EXPECT_TRUE(service->Pending().empty());
  EXPECT_EQ(service->GetBadgeNumber(), 1);
  EXPECT_TRUE(Launch()->Pending().empty()) << "the delivery is saved";
}

TEST_F(LocalNotifications, ReminderDueWhileTheGameWasClosedIsNotShownAgain) {
  // The temporary service is destroyed at the end of this statement, leaving only the saved file.
  // The next service's first poll, at 9000 seconds, finds the 7200-second trigger past and drops
  // the reminder with no command and no badge.
  Launch()->Schedule(Reminder("Come back to get your offline earnings!", "offlineearnings"), Later(7200));
  auto service = Launch();
  EXPECT_EQ(service->GetBadgeNumber(), 0) << "a launch clears the badge";
  service->Poll(Later(9000));
  EXPECT_TRUE(runner.runs.empty());
  EXPECT_TRUE(service->Pending().empty());
  EXPECT_EQ(service->GetBadgeNumber(), 0);
}

TEST_F(LocalNotifications, SystemdTimersAreCreatedHandedOverAndStopped) {
  auto service = Launch(ClosedGameDelivery::SystemdUserTimers);
  service->Poll(kLaunch);
  const int cancelled = service->Schedule(Reminder("later", "offlineearnings"), Later(7200));
  ASSERT_EQ(runner.runs.size(), 1u);
  // The timer command is this systemd-run part followed by the same notify-send arguments the
  // running game would use. The unit name ends in the reminder's id, so Cancel can name the same
  // unit with .timer added.
  const Argv timer = {"systemd-run", "--user", "--on-calendar=2026-12-23 09:27:33",
                      "--unit=spoolhaven-reminder-1", "--timer-property=AccuracySec=1s"};
  Argv expected = timer;
  for (const auto& arg : NotifySend("Spoolhaven", "later")) expected.push_back(arg);
  EXPECT_EQ(runner.runs[0], expected);

  service->Cancel(cancelled);
  EXPECT_EQ(runner.runs.back(), (Argv{"systemctl", "--user", "stop", "spoolhaven-reminder-1.timer"}));

  // While the game runs it shows the reminder itself, so the timer is stopped just before.
  service->Schedule(Reminder("soon", "goldenprinter"), Later(60));
  // Counting from here leaves out the timer just created. With the trigger at 60, the poll at 49
  // is 11 seconds early and does nothing; the one at 50 is 10 seconds early and stops the timer.
  const size_t before = runner.runs.size();
  service->Poll(Later(49));
  EXPECT_EQ(runner.runs.size(), before);
  service->Poll(Later(50));
  ASSERT_EQ(runner.runs.size(), before + 1);
  EXPECT_EQ(runner.runs.back(), (Argv{"systemctl", "--user", "stop", "spoolhaven-reminder-2.timer"}));
  service->Poll(Later(60));
  ASSERT_EQ(runner.runs.size(), before + 2) << "shown once, the timer not stopped twice";
  EXPECT_EQ(runner.runs.back(), NotifySend("Spoolhaven", "soon"));
}

TEST_F(LocalNotifications, HostileTextStaysOneArgument) {
  const std::string title = "-u critical";
  const std::string body = "It's \"done\"; rm -rf ~ && $(reboot) `id`\n$HOME ${PATH} |& > /tmp/x";
  auto service = Launch(ClosedGameDelivery::SystemdUserTimers);
  service->Poll(kLaunch);
  NotificationContent content = Reminder(body, "dailyreward");
  content.title = title;
  service->Schedule(content, Later(30));
  service->Poll(Later(30));

  // One command creates the timer, then the single poll at the trigger time both stops it and
  // shows the reminder. The first has 5 systemd-run arguments plus 8 for notify-send, which puts
  // the title at index 11 and the body at 12.
  ASSERT_EQ(runner.runs.size(), 3u);
  const Argv& scheduled = runner.runs[0];
  ASSERT_EQ(scheduled.size(), 13u);
  EXPECT_EQ(scheduled[11], title);
  // systemd would read $HOME in a unit's command line as a variable; "$$" is its literal "$".
  EXPECT_EQ(scheduled[12], "It's \"done\"; rm -rf ~ && $$(reboot) `id`\n$$HOME $${PATH} |& > /tmp/x");
  EXPECT_EQ(runner.runs[2], NotifySend(title, body));
}

TEST_F(LocalNotifications, WithoutASessionTheListIsKeptAndLogged) {
  auto service = Launch(ClosedGameDelivery::None);
  service->Schedule(Reminder("Come back to claim your golden printer gift!", "goldenprinter"), Later(43200));
  service->Cancel(1);
  EXPECT_TRUE(runner.runs.empty());
  EXPECT_EQ(LogLinesContaining("Notification scheduled (no desktop session): "), 1);
  EXPECT_EQ(LogLinesContaining("Come back to claim your golden printer gift!"), 1);
}

TEST_F(LocalNotifications, MissingNotifySendIsLoggedOnceAndPlayGoesOn) {
  runner.missingPrograms = {"notify-send"};
  auto service = Launch();
  service->Poll(kLaunch);
  service->Schedule(Reminder("a", "dailyreward"), Later(1));
  service->Schedule(Reminder("b", "dailyreward"), Later(2));
  service->Poll(Later(1));
  service->Poll(Later(2));
  // The recorder keeps failed attempts too, so two runs mean the service tried again for the
  // second reminder. Both are dropped although neither was shown.
  EXPECT_EQ(runner.runs.size(), 2u);
  EXPECT_TRUE(service->Pending().empty());
  EXPECT_EQ(LogLinesContaining("notify-send could not be started"), 1);
}

TEST_F(LocalNotifications, DetectsTheUserSessionWithoutTouchingTheRealOne) {
  struct Case {
    bool socket;
    std::optional<std::string> answer;
    ClosedGameDelivery expected;
  };
  // Either sign is enough: the socket file in the runtime directory, or an answer of running or
  // degraded. An offline, empty or absent answer with no socket falls back to None.
  const Case cases[] = {
      {true, std::nullopt, ClosedGameDelivery::SystemdUserTimers},
      {false, "running\n", ClosedGameDelivery::SystemdUserTimers},
      {false, "degraded\n", ClosedGameDelivery::SystemdUserTimers},
      {false, "offline\n", ClosedGameDelivery::None},
      {false, "", ClosedGameDelivery::None},
      {false, std::nullopt, ClosedGameDelivery::None},
  };
  for (const auto& c : cases) {
    FakeFileSystem files;
    if (c.socket) files.SetFile("/run/user/1000/systemd/private", "");
    RecordingCommandRunner commands;
    commands.captureAnswer = c.answer;
    // closedGame is left unset here so that InitializeRuntime has to work the mode out.
    NotificationDeliveryOptions options;
    options.runtimeDir = "/run/user/1000";
    LocalNotificationService service(files, kPath, commands, options);
    service.InitializeRuntime();
    EXPECT_EQ(service.ClosedGameMode(), c.expected) << c.answer.value_or("(none)");
    if (!c.socket) {
      EXPECT_EQ(commands.captures, (std::vector<Argv>{{"systemctl", "--user", "is-system-running"}}));
    }
    EXPECT_TRUE(commands.runs.empty());
  }
}

TEST_F(LocalNotifications, DamagedFileIsKeptAsideAndTheSoundRestSurvives) {
  const std::string good =
      R"({"id":4,"trigger":"2026-12-24T07:27:33","title":"Spoolhaven","body":"ok","userInfo":{"name":"dailyreward"}})";
  struct Case {
    std::string content;
    std::vector<int> kept;
  };
  // The first five files are unusable as a whole, so nothing is kept. The next four lose only bad
  // entries: a text id, a day that doesn't exist, a repeated or negative id, a userInfo value that
  // isn't text. In the last, only nextId is bad and no entry is lost.
  const Case cases[] = {
      {"{\"nextId\": 3, \"pending\": [", {}},
      {"", {}},
      {"[1, 2]", {}},
      {R"({"pending": "none"})", {}},
      {std::string("\x00\xff\xfe", 3), {}},
      {R"({"nextId":5,"pending":[)" + good +
           R"(,{"id":"5","trigger":"2026-12-24T07:27:33","title":"t","body":"b"}]})",
       {4}},
      {R"({"pending":[)" + good + R"(,{"id":6,"trigger":"2026-02-30T07:27:33","title":"t","body":"b"}]})",
       {4}},
      {R"({"pending":[)" + good + "," + good +
           R"(,{"id":-1,"trigger":"2026-12-24T07:27:33","title":"t","body":"b"}]})",
       {4}},
      {R"({"pending":[)" + good +
           R"(,{"id":7,"trigger":"2026-12-24T07:27:33","title":"t","body":"b","userInfo":{"name":1}}]})",
       {4}},
      {R"({"nextId":-3.5,"pending":[)" + good + "]}", {4}},
  };
  for (const auto& c : cases) {
    fs = FakeFileSystem();
    DebugLog::Clear();
    fs.SetFile(kPath, c.content);
    auto service = Launch();
    EXPECT_EQ(Ids(*service), c.kept) << c.content;
    const auto files = fs.Files();
    const auto aside = std::find_if(files.begin(), files.end(), [](const std::string& f) {
      return f.find(".corrupt-") != std::string::npos;
    });
    ASSERT_NE(aside, files.end()) << c.content;
    EXPECT_EQ(fs.Content(*aside), c.content);
    EXPECT_EQ(LogLinesContaining("is damaged"), 1);
    service->Schedule(Reminder("new", "dailyreward"), Later(1));

    DebugLog::Clear();
    EXPECT_EQ(Launch()->Pending().size(), c.kept.size() + 1) << "the cleaned list replaced the damaged one";
    EXPECT_EQ(LogLinesContaining("is damaged"), 0);
  }
}

TEST_F(LocalNotifications, IdsDoNotOverflowFromAHostileNextId) {
  // 2147483647 is the largest int, so it can be given out once but not counted past. The search
  // then restarts at 1, which the loaded reminder holds, and settles on 2.
  fs.SetFile(
      kPath,
      R"({"nextId":2147483647,"pending":[{"id":1,"trigger":"2026-12-24T07:27:33","title":"t","body":"b"}]})");
  auto service = Launch();
  EXPECT_EQ(service->Schedule(Reminder("a", "dailyreward"), Later(1)), std::numeric_limits<int>::max());
  EXPECT_EQ(service->Schedule(Reminder("b", "dailyreward"), Later(1)), 2) << "wraps past the id in use";
}

TEST_F(LocalNotifications, AFailedSaveKeepsTheReminderInMemory) {
  auto service = Launch();
  // A save ends in a rename, so this fails both saves below, yet only one line about it is logged.
  fs.FailAll(FakeFileSystem::Op::Rename);
  EXPECT_EQ(service->Schedule(Reminder("a", "dailyreward"), Later(1)), 1);
  service->Schedule(Reminder("b", "dailyreward"), Later(2));
  EXPECT_EQ(service->Pending().size(), 2u);
  EXPECT_EQ(LogLinesContaining("Notifications could not be saved"), 1);
  fs.ClearFailures();
  service->Schedule(Reminder("c", "dailyreward"), Later(3));
  // The third Schedule saved the whole list, so the two reminders from the failed saves reached
  // the file as well.
  EXPECT_EQ(Launch()->Pending().size(), 3u);
}

}  // namespace
}  // namespace sh
