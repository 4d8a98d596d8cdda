#include "rewards/GoldenPrinterManager.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/EconomyManager.h"
#include "merge/ObjectMergerManager.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "rewards/GoldenPrinterReward.h"
#include "rewards/GoldenPrinterUI.h"
#include "rewards/NotificationsManager.h"
#include "rewards/TimeManager.h"
#include "shell/ButtonAnimation.h"
#include "shell/NoticeUI.h"

namespace sh {

GoldenPrinterManager* GoldenPrinterManager::Instance = nullptr;

void GoldenPrinterManager::Awake() { Instance = this; }

void GoldenPrinterManager::Start() {
  if (OpenGoldenPrinterButton) OpenGoldenPrinterButton->SetCanPlay(false);
}

void GoldenPrinterManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

std::string GoldenPrinterManager::FormatTimeLeft(TimeSpan remaining) {
  // Whole hours rather than the hours of the day, so a timer more than a day away (a clock
  // moved back) does not read as nearly done.
  const long long hours = remaining.micros / 3'600'000'000LL;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02d:%02d", hours, remaining.Minutes(), remaining.Seconds());
  return text;
}

void GoldenPrinterManager::StartTimer(double hours) {
  Scene& scene = GetScene();
  if (const char* why = TimeManager::RewardsHeldBack(scene)) {
    DebugLog::Log(std::string("The golden printer is not armed this run: ") + why);
    return;
  }
  // From the latest time the game has seen: a clock that went back since a prize was opened
  // arms no wait that ends before its time.
  const DateTime end = TimeManager::LatestSeen(scene) + TimeSpan::FromHours(hours);
  if (PreferenceStore* prefs = scene.GetServices().prefs) {
    prefs->SetString(kTimerKey, DateTimeText::Format(end));
    prefs->SetString(kStartedKey, "true");
    if (prefs->HasKey(kOpenedKey)) prefs->SetString(kOpenedKey, "");
  }
  dateOld.clear();
  endTimeLoaded_ = false;
  DebugLog::Log("Started timer");
  if (hours > kReminderAboveHours)
    if (NotificationsManager* notifications = scene.FindObjectOfType<NotificationsManager>())
      notifications->SendGoldenPrinterReward(hours);
}

std::string GoldenPrinterManager::GetTimeLeft() {
  PreferenceStore* prefs = GetScene().GetServices().prefs;
  if (!prefs || prefs->GetString(kStartedKey) != "true") return kNotStarted;
  const DateTime now = TimeManager::Now(GetScene());
  if (!endTimeLoaded_) {
    dateOld = prefs->GetString(kTimerKey);
    std::optional<DateTime> end = DateTimeText::Parse(dateOld);
    // An end within a week ahead is kept as it is, however the clock went back since it was
    // armed: the prize is not ready before it. One further ahead was armed on a clock that was
    // far ahead (a device once set to 2036): the wait starts again from now, one full wait,
    // rather than lock the prize for years.
    if (end && TimeManager::BeyondBelief(*end, now)) {
      DebugLog::Log("The golden printer's end time lies more than a week ahead; the wait starts again");
      end = now.WholeSeconds() + TimeSpan::FromHours(kLongestTimerHours);
      dateOld = DateTimeText::Format(*end);
      if (!TimeManager::RewardsHeldBack(GetScene())) prefs->SetString(kTimerKey, dateOld);
    }
    _dateOld = end.value_or(DateTime{});
    endTimeReadable_ = end.has_value();
    endTimeLoaded_ = true;
    return "";
  }
  // An end time that cannot be read (another language's date form, a damaged file) offers
  // "Start", so the player can arm a new timer instead of waiting for ever.
  if (!endTimeReadable_) return kNotStarted;
  const TimeSpan remaining = _dateOld - now;
  if (remaining.TotalSeconds() > 0) return FormatTimeLeft(remaining);
  if (OpenGoldenPrinterButton && !OpenGoldenPrinterButton->canPlay) OpenGoldenPrinterButton->SetCanPlay(true);
  return kRewardAvailable;
}

bool GoldenPrinterManager::IsPrizeOpened() const {
  const PreferenceStore* prefs = GetScene().GetServices().prefs;
  if (!prefs) return false;
  const std::string opened = prefs->GetString(kOpenedKey);
  return !opened.empty() && opened == prefs->GetString(kTimerKey);
}

bool GoldenPrinterManager::IsCountingDown() const {
  const PreferenceStore* prefs = GetScene().GetServices().prefs;
  if (!prefs || prefs->GetString(kStartedKey) != "true" || IsPrizeOpened()) return false;
  const std::optional<DateTime> end = DateTimeText::Parse(prefs->GetString(kTimerKey));
  return end && *end > TimeManager::Now(GetScene());
}

std::vector<std::pair<std::string, PreferenceStore::Value>> GoldenPrinterManager::ReadyNowEntries() const {
  // The clock's now, as the poll compares it: ready at its next look.
  const DateTime end = TimeManager::NowAsStored(GetScene());
  return {{kTimerKey, DateTimeText::Format(end)},
          {kStartedKey, std::string("true")},
          {kOpenedKey, std::string()}};
}

void GoldenPrinterManager::AdoptTimer() {
  dateOld.clear();
  endTimeLoaded_ = false;
}

void GoldenPrinterManager::OpenPrize() {
  Scene& scene = GetScene();
  if (TimeManager::RewardsHeldBack(scene)) return;
  // Marked, durably, before anything is granted (each grant saves): should the game die in
  // between, the prize is lost rather than handed out again; a mark that cannot be written
  // grants nothing, and the prize stays ready to open.
  PreferenceStore* prefs = scene.GetServices().prefs;
  if (prefs && !prefs->SetDurably({{kOpenedKey, prefs->GetString(kTimerKey)}})) {
    NoticeUI::Tell(TimeManager::kNotRecordedNotice);
    return;
  }

  std::vector<GoldenPrinterReward> prizes;
  EconomyManager* economy = EconomyManager::Instance;
  if (scene.GetRandom().Range(0, 2) == 1) {
    prizes.push_back({GoldenPrinterReward::RewardType::Gems, kPrizeGems});
    if (economy) economy->AddGems(kPrizeGems, false);
  } else {
    prizes.push_back({GoldenPrinterReward::RewardType::Coins, kPrizeMoney});
    if (economy) economy->AddMoney(kPrizeMoney, false);
  }
  prizes.push_back({GoldenPrinterReward::RewardType::Object, kPrizeObjectLevel});
  for (int i = 0; i < std::max(PrizeObjects, 1); ++i)
    if (ObjectMergerManager::Instance) ObjectMergerManager::Instance->AddObject(kPrizeObjectLevel, false);
  if (GoldenPrinterUI::Instance) GoldenPrinterUI::Instance->ShowPrize(prizes);
}

}  // namespace sh
