/*
 * Reads the scene's clock and moves date-times in and out of the preference store as text. The
 * static functions take the scene and need no instance; a missing clock or store gives a default
 * DateTime, nullopt or false.
 */
#include "rewards/TimeManager.h"

#include "platform/engine/Scene.h"
#include "platform/services/Clock.h"
#include "platform/storage/PreferenceStore.h"

namespace sh {

TimeManager* TimeManager::Instance = nullptr;

void TimeManager::Awake() { Instance = this; }

void TimeManager::OnDestroy() {
  // Another instance may have taken the pointer since, so it is cleared only by its current
  // holder.
  if (Instance == this) Instance = nullptr;
}

DateTime TimeManager::GetCurrentDateTime() const { return Now(GetScene()); }

DateTime TimeManager::Now(const Scene& scene) {
  const IClock* clock = scene.GetServices().clock;
  return clock ? clock->Now() : DateTime{};
}

DateTime TimeManager::NowAsStored(const Scene& scene) {
  const DateTime now = Now(scene);
  // Should the text not parse back, the fraction is dropped directly.
  return DateTimeText::Parse(DateTimeText::Format(now)).value_or(now.WholeSeconds());
}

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

}  // namespace sh
