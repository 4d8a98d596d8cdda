/*
 * Keeps the player's reminders in a JSON file and gets them shown both during play and after the
 * game is closed. Scheduling gives a reminder an id, saves the list and, where a systemd user
 * manager runs timers, starts a transient timer that calls notify-send. Regular Poll calls do the
 * rest: they answer queued fetches, stop timers that are about to fire, and show or retire what is
 * due. The public operations that touch the list load it first through EnsureLoaded, and changes
 * to the list go back to disk through Save. An unreadable file blocks both saving and new timers,
 * because its ids are unknown.
 */
#include "platform/services/LocalNotificationService.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/DebugLog.h"
#include "platform/services/CommandRunner.h"
#include "platform/storage/FileSystem.h"

namespace sh {

namespace {

using Json = nlohmann::json;

constexpr int kFileVersion = 1;
// Upper bound for reminder ids, nextId and badge numbers read from the file; after this id the
// numbering starts again at 1.
constexpr int kMaxId = std::numeric_limits<int>::max();
constexpr size_t kMaxFileBytes = 1u << 20;
constexpr const char* kAppName = "Spoolhaven";
constexpr const char* kUnitPrefix = "spoolhaven-reminder-";
// A reminder this close to its time while the game runs is taken over from its systemd
// timer, which is stopped first: otherwise both would show it in the same second.
constexpr double kTimerHandOverSeconds = 10.0;
// What `systemctl --user is-system-running` prints when a user manager is there to run timers.
constexpr std::array<const char*, 5> kLiveManagerStates = {"running", "degraded", "starting", "initializing",
                                                           "maintenance"};

// Gives nullopt both for an absent key and for a value that is not an integer, such as 1.0 or "1";
// callers that must tell the two apart ask contains() as well.
std::optional<int64_t> IntegerField(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  // Tested before is_number_integer, which is also true for unsigned values: one above the int64_t
  // maximum would otherwise turn negative in the conversion.
  if (it->is_number_unsigned()) {
    const auto value = it->get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(value);
  }
  if (it->is_number_integer()) return it->get<int64_t>();
  return std::nullopt;
}

// A missing optional text reads as empty; a present one must be text.
bool ReadText(const Json& object, const char* key, bool required, std::string& out) {
  const auto it = object.find(key);
  if (it == object.end()) return !required;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool ReadUserInfo(const Json& object, std::map<std::string, std::string>& out) {
  const auto it = object.find("userInfo");
  if (it == object.end()) return true;
  if (!it->is_object()) return false;
  for (const auto& [key, value] : it->items()) {
    if (!value.is_string()) return false;
    out[key] = value.get<std::string>();
  }
  return true;
}

// One bad field rejects the whole entry. The trigger must have exactly the form WriteEntry
// produces, with no fraction and no UTC offset, since ParseIsoDateTime accepts nothing after the
// seconds.
std::optional<PendingNotification> ReadEntry(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  PendingNotification n;
  const auto id = IntegerField(entry, "id");
  if (!id || *id < 1 || *id > kMaxId) return std::nullopt;
  n.id = static_cast<int>(*id);
  std::string trigger;
  if (!ReadText(entry, "trigger", true, trigger)) return std::nullopt;
  const auto when = ParseIsoDateTime(trigger);
  if (!when) return std::nullopt;
  n.trigger = *when;
  NotificationContent& c = n.content;
  if (!ReadText(entry, "title", true, c.title) || !ReadText(entry, "body", true, c.body) ||
      !ReadText(entry, "smallIcon", false, c.smallIcon) ||
      !ReadText(entry, "largeIcon", false, c.largeIcon) || !ReadUserInfo(entry, c.userInfo))
    return std::nullopt;
  // An absent badge number keeps the default of NotificationContent, while a present one must be
  // an integer from 0 to kMaxId.
  if (entry.contains("badgeNumber")) {
    const auto badge = IntegerField(entry, "badgeNumber");
    if (!badge || *badge < 0 || *badge > kMaxId) return std::nullopt;
    c.badgeNumber = static_cast<int>(*badge);
  }
  return n;
}

Json WriteEntry(const PendingNotification& n) {
  const NotificationContent& c = n.content;
  // Each inner pair begins with a string, which is what makes the JSON library build an object
  // here and not an array of arrays.
  return {{"id", n.id},
          {"trigger", FormatIsoDateTime(n.trigger)},
          {"title", c.title},
          {"body", c.body},
          {"smallIcon", c.smallIcon},
          {"largeIcon", c.largeIcon},
          {"badgeNumber", c.badgeNumber},
          {"userInfo", c.userInfo}};
}

// A non-empty problem makes Load put the file aside and write the cleaned list in its place, even
// when some entries were usable.
struct LoadedList {
  std::vector<PendingNotification> pending;
  int nextId = 1;
  std::string problem;  // empty when the file was sound
};

// Reads what it can: a bad entry is dropped on its own, so one damaged reminder does not
// take the others with it.
LoadedList ReadList(const std::string& text) {
  LoadedList list;
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // check catches.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return {{}, 1, "not a JSON object"};
  const auto pending = doc.find("pending");
  if (pending == doc.end() || !pending->is_array()) return {{}, 1, "no pending list"};
  // Wider than an id, so that adding 1 to an id equal to kMaxId cannot overflow below.
  int64_t highestId = 0;
  size_t dropped = 0;
  for (const auto& entry : *pending) {
    auto n = ReadEntry(entry);
    // Ids must be unique because Cancel and the timer unit names rely on them; of two entries with
    // the same id the first is kept.
    const bool duplicate = n && std::any_of(list.pending.begin(), list.pending.end(),
                                            [&](const PendingNotification& p) { return p.id == n->id; });
    if (!n || duplicate) {
      ++dropped;
      continue;
    }
    highestId = std::max<int64_t>(highestId, n->id);
    list.pending.push_back(std::move(*n));
  }
  const auto nextId = IntegerField(doc, "nextId");
  if (doc.contains("nextId") && (!nextId || *nextId < 1 || *nextId > kMaxId)) list.problem = "bad nextId";
  // The next id is always above those in the list: a stored nextId of 3 beside a reminder with id
  // 7 gives 8. Past kMaxId it goes back to 1, and AllocateId then steps over the ids in use.
  const int64_t next = std::max<int64_t>(nextId.value_or(1), highestId + 1);
  list.nextId = next > kMaxId ? 1 : static_cast<int>(next);
  if (dropped > 0)
    list.problem += (list.problem.empty() ? "" : ", ") + std::to_string(dropped) + " damaged entries dropped";
  return list;
}

// systemd expands $VAR in the command lines of the units it runs; "$$" stands for "$".
std::string EscapeForSystemd(const std::string& arg) {
  std::string escaped;
  escaped.reserve(arg.size());
  for (const char ch : arg) {
    escaped += ch;
    if (ch == '$') escaped += '$';
  }
  return escaped;
}

// Turns "2026-12-23T12:00:00" into "2026-12-23 12:00:00", the calendar form systemd reads. With no
// zone given, systemd takes it as local time, which is what DateTime holds.
std::string OnCalendarTime(DateTime t) {
  std::string text = FormatIsoDateTime(t);
  std::replace(text.begin(), text.end(), 'T', ' ');
  return text;
}

// Command output ends with a newline, and the manager state is compared as a whole word. Blank
// text returns early, so the substr below never starts at npos.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// Reads no file and starts no process; that waits for EnsureLoaded. closedGame_ is set from the
// member options_, as the parameter has been moved from by then, so options_ must be declared
// before it.
LocalNotificationService::LocalNotificationService(IFileSystem& fs, std::string pendingFilePath,
                                                   ICommandRunner& runner,
                                                   NotificationDeliveryOptions options)
    : fs_(fs),
      path_(std::move(pendingFilePath)),
      runner_(runner),
      options_(std::move(options)),
      closedGame_(options_.closedGame) {}

// The one source of unit names: the timer started for id 7 is stopped later as
// "spoolhaven-reminder-7.timer", so both sides must build the name here.
std::string LocalNotificationService::UnitName(int id) { return kUnitPrefix + std::to_string(id); }

void LocalNotificationService::InitializeRuntime() {
  EnsureLoaded();
  runtimeInitialized_ = true;
}

// Only marks the start; the next Poll reports the module as initialized.
void LocalNotificationService::InitializeModule() { moduleInitBegun_ = true; }

// Every operation reads the file first, so a reminder scheduled before InitializeRuntime
// can never overwrite a list that was not read yet.
void LocalNotificationService::EnsureLoaded() {
  if (loaded_) return;
  // Set before the work, so loading is tried once and a failed read is not repeated by later
  // calls.
  loaded_ = true;
  // Detection may run systemctl and wait for its answer, so the first operation can block for a
  // moment.
  if (closedGame_ == ClosedGameDelivery::Detect) closedGame_ = DetectClosedGameDelivery();
  Load();
}

void LocalNotificationService::Load() {
  const FileRead read = ReadRetrying(fs_, path_, kMaxFileBytes);
  if (read.error == ReadError::Missing) return;
  // The file may still hold good reminders, so it is not treated as damaged: unreadable_ turns
  // Save into a no-op, and reminders scheduled from here on live in memory only.
  if (read.error == ReadError::Io || read.error == ReadError::NotRegular) {
    unreadable_ = true;
    DebugLog::Log("Notifications file " + path_ + " could not be read now (" + read.message +
                  "); it is left as it is and nothing is written to it");
    return;
  }
  // Any other failure without content is handled like a damaged file with an empty list.
  LoadedList list = read.content ? ReadList(*read.content)
                                 : LoadedList{{}, 1, read.message.empty() ? "unreadable" : read.message};
  pending_ = std::move(list.pending);
  nextId_ = list.nextId;
  if (list.problem.empty()) return;

  const std::string aside = KeepAside(fs_, path_);
  DebugLog::Log("Notifications file " + path_ + " is damaged (" + list.problem + "); " +
                (aside.empty() ? "could not keep it aside" : "kept aside as " + aside) + "; " +
                std::to_string(pending_.size()) + " reminders kept");
  // Only once the damaged file is safe elsewhere may the cleaned list replace it.
  if (!aside.empty()) Save();
}

ClosedGameDelivery LocalNotificationService::DetectClosedGameDelivery() {
  std::string runtimeDir = options_.runtimeDir;
  if (runtimeDir.empty()) {
    const char* fromEnvironment = std::getenv("XDG_RUNTIME_DIR");
    runtimeDir = fromEnvironment != nullptr ? fromEnvironment : "";
  }
  // The manager's socket answers the question without starting a process; systemctl is asked only
  // when it is not found.
  if (!runtimeDir.empty() && fs_.Exists(runtimeDir + "/systemd/private"))
    return ClosedGameDelivery::SystemdUserTimers;
  // Only the printed word counts. The exit status is not looked at, which matters because
  // systemctl also exits with an error for states such as "degraded".
  const auto answer = runner_.Capture({"systemctl", "--user", "is-system-running"});
  const std::string state = answer ? Trim(*answer) : "";
  const bool live = std::any_of(kLiveManagerStates.begin(), kLiveManagerStates.end(),
                                [&](const char* s) { return state == s; });
  return live ? ClosedGameDelivery::SystemdUserTimers : ClosedGameDelivery::None;
}

void LocalNotificationService::Save() {
  if (unreadable_) return;
  Json entries = Json::array();
  for (const auto& n : pending_) entries.push_back(WriteEntry(n));
  const Json doc = {{"version", kFileVersion}, {"nextId", nextId_}, {"pending", entries}};
  // Texts that are not valid UTF-8 are written with replacement characters, never thrown over.
  const std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace);
  const std::string folder = ParentFolder(path_);
  if (!fs_.Exists(folder)) fs_.CreateDirectories(folder);
  // A failed write leaves the list in memory as it is, and the next change tries again with the
  // full list.
  if (const FsResult written = AtomicWriteFile(fs_, path_, text); !written) {
    LogOnce(loggedSaveFailure_, "Notifications could not be saved: " + written.message);
    return;
  }
  // Cleared on success, so a later run of failures is logged once more.
  loggedSaveFailure_ = false;
}

// Searches upward from nextId_ and wraps after kMaxId: with nextId_ 7 and reminders 7 and 8
// pending it returns 9 and leaves 10. Moving on instead of filling gaps keeps a cancelled id from
// coming straight back, which matters because StopTimer acts once per id.
int LocalNotificationService::AllocateId() {
  const auto inUse = [&](int id) {
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const PendingNotification& p) { return p.id == id; });
  };
  int id = nextId_;
  while (inUse(id)) id = id == kMaxId ? 1 : id + 1;
  nextId_ = id == kMaxId ? 1 : id + 1;
  return id;
}

int LocalNotificationService::Schedule(const NotificationContent& content, DateTime trigger) {
  EnsureLoaded();
  // The list keeps whole seconds, so what a restart reads back is what was scheduled.
  const PendingNotification n{AllocateId(), content, trigger.WholeSeconds()};
  pending_.push_back(n);
  // Stores the new reminder and the advanced nextId_ together.
  Save();
  // Its id may be one of the unread list's: no timer of the desktop's is made under it.
  if (!unreadable_) ScheduleClosedGameDelivery(n);
  return n.id;
}

void LocalNotificationService::ScheduleClosedGameDelivery(const PendingNotification& n) {
  if (closedGame_ != ClosedGameDelivery::SystemdUserTimers) {
    DebugLog::Log("Notification scheduled (no desktop session): " + std::to_string(n.id) + " at " +
                  FormatIsoDateTime(n.trigger) + ": " + n.content.title + ": " + n.content.body);
    return;
  }
  // systemd-run creates a timer that outlives the game. AccuracySec is set because systemd may
  // otherwise fire a timer up to a minute late.
  std::vector<std::string> argv = {"systemd-run", "--user", "--on-calendar=" + OnCalendarTime(n.trigger),
                                   "--unit=" + UnitName(n.id), "--timer-property=AccuracySec=1s"};
  // Escaping belongs to this path alone: ShowOnDesktop starts notify-send directly, where a
  // doubled "$" would be shown to the player.
  for (const auto& arg : NotifySendArgs(n.content)) argv.push_back(EscapeForSystemd(arg));
  if (!runner_.Run(std::move(argv)))
    LogOnce(loggedNoSystemdRun_, "systemd-run could not be started; reminders show only while the game runs");
}

std::vector<std::string> LocalNotificationService::NotifySendArgs(const NotificationContent& content) const {
  // "--" ends the options, so a title or body that starts with '-' stays text.
  return {"notify-send",        "--app-name", kAppName,      "--icon",
          options_.desktopIcon, "--",         content.title, content.body};
}

// The callback does not run here but in the next Poll; an empty one is dropped.
void LocalNotificationService::FetchPending(std::function<void(std::vector<PendingNotification>)> callback) {
  EnsureLoaded();
  if (callback) fetches_.push_back(std::move(callback));
}

void LocalNotificationService::Cancel(int id) {
  EnsureLoaded();
  const auto it = std::find_if(pending_.begin(), pending_.end(),
                               [&](const PendingNotification& p) { return p.id == id; });
  // An unknown or already delivered id changes nothing, so no timer is stopped and no file
  // written.
  if (it == pending_.end()) return;
  pending_.erase(it);
  StopTimer(id);
  Save();
}

void LocalNotificationService::StopTimer(int id) {
  // The insert succeeds only the first time for an id. The hand-over asks again on each Poll until
  // the reminder is due, and this keeps that to one systemctl call.
  if (closedGame_ != ClosedGameDelivery::SystemdUserTimers || !stoppedTimers_.insert(id).second) return;
  runner_.Run({"systemctl", "--user", "stop", UnitName(id) + ".timer"});
}

void LocalNotificationService::Poll(DateTime now) {
  EnsureLoaded();
  runner_.Reap();
  if (moduleInitBegun_) moduleInitialized_ = true;
  // The first Poll counts as the launch. It must be set before DeliverDue, since RetireOrDeliver
  // dereferences it.
  if (!launchedAt_) launchedAt_ = now;
  // Runs before DeliverDue, so callbacks still see reminders that come due in this same Poll.
  DeliverFetched();
  HandOverTimersDueSoon(now);
  DeliverDue(now);
}

void LocalNotificationService::DeliverFetched() {
  // Taken out first: a callback may cancel, schedule or fetch again.
  auto fetches = std::move(fetches_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  fetches_.clear();
  // Each callback gets its own copy of the list as it stands at that moment, including changes
  // made by the callbacks before it. A fetch made inside one waits for the next Poll.
  for (auto& callback : fetches) callback(pending_);
}

void LocalNotificationService::HandOverTimersDueSoon(DateTime now) {
  // An overdue reminder gives a negative difference and passes as well. The lead time is needed
  // because Run does not wait for systemctl to finish: a timer set for 12:00:10 is stopped from
  // 12:00:00 on.
  for (const auto& n : pending_)
    if ((n.trigger - now).TotalSeconds() <= kTimerHandOverSeconds) StopTimer(n.id);
}

void LocalNotificationService::DeliverDue(DateTime now) {
  std::vector<PendingNotification> due;
  // Later reminders stay in front and due ones gather at the back, both in their old order; a
  // trigger equal to now is due.
  const auto firstLater = std::stable_partition(
      pending_.begin(), pending_.end(), [&](const PendingNotification& p) { return p.trigger > now; });
  due.assign(std::make_move_iterator(firstLater), std::make_move_iterator(pending_.end()));
  pending_.erase(firstLater, pending_.end());
  // Without this return each Poll would rewrite the file.
  if (due.empty()) return;
  for (const auto& n : due) RetireOrDeliver(n);
  Save();
}

// A reminder that came due while the game was closed was the closed-game delivery's to
// show (or the player is back anyway); only one that comes due during play is shown now.
void LocalNotificationService::RetireOrDeliver(const PendingNotification& n) {
  StopTimer(n.id);
  // With a launch at 09:00:00, a reminder for 09:00:00 is only logged, and one for 09:00:01 is
  // shown.
  if (n.trigger <= *launchedAt_) {
    DebugLog::Log("Notification " + std::to_string(n.id) +
                  " came due while the game was closed: " + n.content.body);
    return;
  }
  // Counted even when desktopWhileRunning is off and nothing appears on the desktop.
  ++badgeNumber_;
  DebugLog::Log("Notification delivered: " + n.content.body);
  ShowOnDesktop(n.content);
}

void LocalNotificationService::ShowOnDesktop(const NotificationContent& content) {
  if (!options_.desktopWhileRunning) return;
  if (!runner_.Run(NotifySendArgs(content)))
    LogOnce(loggedNoNotifySend_, "notify-send could not be started; reminders are not shown on the desktop");
}

// Each kind of message has its own flag, so one failure does not silence another.
void LocalNotificationService::LogOnce(bool& flag, const std::string& line) {
  if (flag) return;
  flag = true;
  DebugLog::Log(line);
}

}  // namespace sh
