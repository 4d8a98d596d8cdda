/*
 * Gives the reward code its clock and its stored times, which are kept as text in the preference
 * store. The static functions take the scene, so they work without an instance. A payout asks
 * RewardsHeldBack first, compares NowAsStored with what ReadStored finds, and calls Store before
 * it adds the money.
 */
#include "rewards/TimeManager.h"

#include <algorithm>

#include "persistence/SaveController.h"
#include "platform/engine/Scene.h"
#include "platform/services/Clock.h"
#include "platform/services/NotificationService.h"
#include "platform/storage/PreferenceStore.h"
#include "rewards/DailyReward.h"
#include "rewards/GoldenPrinterManager.h"
#include "rewards/OfflineEarningsUI.h"

namespace sh {

TimeManager* TimeManager::Instance = nullptr;

void TimeManager::Awake() { Instance = this; }

void TimeManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

DateTime TimeManager::GetCurrentDateTime() const { return Now(GetScene()); }

DateTime TimeManager::Now(const Scene& scene) {
  const IClock* clock = scene.GetServices().clock;
  return clock ? clock->Now() : DateTime{};
}

// Passing the clock through the text form gives it the same precision as a time read back from the
// store, so the two compare fairly.
DateTime TimeManager::NowAsStored(const Scene& scene) {
  const DateTime now = Now(scene);
  return DateTimeText::Parse(DateTimeText::Format(now)).value_or(now.WholeSeconds());
}

// No store, no key, empty text and text that does not parse all come back as nullopt; callers
// cannot tell them apart.
std::optional<DateTime> TimeManager::ReadStored(const Scene& scene, const std::string& key) {
  const PreferenceStore* prefs = scene.GetServices().prefs;
  if (!prefs || !prefs->HasKey(key)) return std::nullopt;
  const std::string text = prefs->GetString(key);
  if (text.empty()) return std::nullopt;
  return DateTimeText::Parse(text);
}

bool TimeManager::Store(Scene& scene, const std::string& key, DateTime value) {
  PreferenceStore* prefs = scene.GetServices().prefs;
  return prefs && prefs->SetDurably({{key, DateTimeText::Format(value)}});
}

bool TimeManager::BeyondBelief(DateTime stored, DateTime now) {
  return stored - now > TimeSpan::FromHours(kBelievedAheadHours);
}

// Never earlier than the clock: with the clock at 10:00 and a leaving time of 12:00 that day, the
// result is 12:00.
DateTime TimeManager::LatestSeen(const Scene& scene) {
  const DateTime now = Now(scene);
  DateTime latest = now;
  const auto consider = [&](const std::optional<DateTime>& stored) {
    if (stored && !BeyondBelief(*stored, now)) latest = std::max(latest, *stored);
  };
  consider(ReadStored(scene, OfflineEarningsUI::kLastTimeOnlineKey));
  consider(ReadStored(scene, OfflineEarningsUI::kPaidUntilKey));
  consider(ReadStored(scene, DailyReward::kPlayDateOldKey));
  // A golden wait whose prize was opened ran out on the clock of its day.
  if (const PreferenceStore* prefs = scene.GetServices().prefs) {
    const std::string timer = prefs->GetString(GoldenPrinterManager::kTimerKey);
    // A wait still running normally ends ahead of the clock, so its end says nothing about times
    // seen; only an opened one counts.
    if (!timer.empty() && prefs->GetString(GoldenPrinterManager::kOpenedKey) == timer)
      consider(DateTimeText::Parse(timer));
  }
  return latest;
}

// Null means nothing holds the rewards back; otherwise the text is a reason fit for the log, and
// the first that applies wins.
const char* TimeManager::RewardsHeldBack(const Scene& scene) {
  const Services& services = scene.GetServices();
  if (SaveController::Instance && SaveController::Instance->savingHeldBack) return "the saved game could not be read";
  if (services.prefs && services.prefs->Unreadable()) return "the reward marks could not be read";
  if (services.notifications && services.notifications->Unreadable()) return "the reminders could not be read";
  return nullptr;
}

}  // namespace sh
