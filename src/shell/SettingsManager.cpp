/*
 * Loads the player's settings from the preference store, hands them to the mixer, the number
 * formatting and the canvases, and stores each change. Awake must load before it applies, since
 * the Apply methods read only the members. The setters set the member, store it, apply it where
 * there is something to apply and fire OnSettingsChanged last, so listeners find the new value in
 * effect. Without a store, loading gives the defaults and changes last only as long as this
 * object.
 */
#include "shell/SettingsManager.h"

#include <algorithm>

#include "core/EconomyManager.h"
#include "platform/audio/SoundSource.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/storage/PreferenceStore.h"
#include "rewards/NotificationsManager.h"

namespace sh {

SettingsManager* SettingsManager::Instance = nullptr;

namespace {

std::string Key(std::string_view key) { return std::string(key); }

std::string ReminderKey(std::string_view kind) {
  return std::string(SettingsManager::kReminderKeyPrefix) + std::string(kind);
}

}  // namespace

// A kind's position here is its index into reminders. The store is keyed by the kind's name
// instead, so a new order does not mix up stored choices.
const std::array<std::string_view, 3>& SettingsManager::ReminderKinds() {
  static constexpr std::array<std::string_view, 3> kinds{NotificationsManager::kOfflineEarnings,
                                                         NotificationsManager::kGoldenPrinter,
                                                         NotificationsManager::kDailyReward};
  return kinds;
}

// Load compares the stored text with these names, so renaming one makes choices already stored
// read as damaged. A further notation would need its own name here, or it would be stored as
// suffixes.
std::string_view SettingsManager::NotationName(NumberNotation value) {
  return value == NumberNotation::Scientific ? "scientific" : "suffixes";
}

void SettingsManager::Awake() {
  Instance = this;
  Load();
  ApplyVolumes();
  ApplyNotation();
  ApplyTextSize();
}

void SettingsManager::OnDestroy() {
  // Cleared only if it still points here, so a manager that has since taken over stays registered.
  if (Instance == this) Instance = nullptr;
  // The notation is the whole program's; the next game starts from its own settings.
  NumberSystem::SetNotation(NumberNotation::Suffixes);
}

PreferenceStore* SettingsManager::Prefs() const { return GetScene().GetServices().prefs; }

int SettingsManager::ReadPercent(std::string_view key, int fallback) const {
  const PreferenceStore* prefs = Prefs();
  if (!prefs || !prefs->HasKey(Key(key))) return fallback;
  // A text, or a number outside 0..100, is not a volume the window could have stored.
  constexpr int kNotAnInt = -1;
  // The fallback of -1 lies outside the range, so a value that does not read as a number ends in
  // the damaged branch too. A stored 70 is returned; 130 is logged and replaced by the default.
  const int value = prefs->GetInt(Key(key), kNotAnInt);
  if (value >= 0 && value <= 100) return value;
  DebugLog::Log("Settings: " + Key(key) + " is damaged; using the default");
  return fallback;
}

bool SettingsManager::ReadSwitch(std::string_view key, bool fallback) const {
  const PreferenceStore* prefs = Prefs();
  if (!prefs || !prefs->HasKey(Key(key))) return fallback;
  const int value = prefs->GetInt(Key(key), -1);
  // Strictly 0 or 1: a stored 2 counts as damaged, not as on.
  if (value == 0 || value == 1) return value == 1;
  DebugLog::Log("Settings: " + Key(key) + " is damaged; using the default");
  return fallback;
}

void SettingsManager::Load() {
  musicVolume = ReadPercent(kMusicVolumeKey, kDefaultMusicVolume);
  soundVolume = ReadPercent(kSoundVolumeKey, kDefaultSoundVolume);
  vibration = ReadSwitch(kVibrationKey, true);
  batterySaver = ReadSwitch(kBatterySaverKey, false);
  reducedMotion = ReadSwitch(kReducedMotionKey, false);
  textSize = 0;
  if (const PreferenceStore* prefs = Prefs(); prefs && prefs->HasKey(Key(kTextSizeKey))) {
    const int stored = prefs->GetInt(Key(kTextSizeKey), -1);
    // ApplyTextSize uses this value as an index into kTextScales without a check of its own, so it
    // has to be in range here: with three scales 0 to 2 pass, and 3 leaves the size at 0.
    if (stored >= 0 && stored < static_cast<int>(kTextScales.size()))
      textSize = stored;
    else
      DebugLog::Log("Settings: " + Key(kTextSizeKey) + " is damaged; using the default");
  }
  for (size_t i = 0; i < reminders.size(); ++i)
    reminders[i] = ReadSwitch(ReminderKey(ReminderKinds()[i]), true);
  notation = NumberNotation::Suffixes;
  if (const PreferenceStore* prefs = Prefs(); prefs && prefs->HasKey(Key(kNotationKey))) {
    const std::string stored = prefs->GetString(Key(kNotationKey));
    if (stored == NotationName(NumberNotation::Scientific))
      notation = NumberNotation::Scientific;
    else if (stored != NotationName(NumberNotation::Suffixes))
      DebugLog::Log("Settings: " + Key(kNotationKey) + " is damaged; using the default");
  }
}

void SettingsManager::ApplyVolumes() const {
  ISoundSource* sound = GetScene().GetServices().sound;
  if (!sound) return;
  // The mixer is given a fraction: 50 percent becomes 0.5.
  sound->SetMusicVolume(static_cast<float>(musicVolume) / 100.0f);
  sound->SetEffectsVolume(static_cast<float>(soundVolume) / 100.0f);
}

void SettingsManager::ApplyNotation() const { NumberSystem::SetNotation(notation); }

// Replaces the factor on the canvases found at this moment and does not multiply it, so going from
// "Largest" to "Large" gives 1.15.
void SettingsManager::ApplyTextSize() const {
  for (Canvas* canvas : GetScene().FindObjectsOfType<Canvas>())
    canvas->textScale = kTextScales[static_cast<size_t>(textSize)];
}

void SettingsManager::Changed() { OnSettingsChanged.Invoke(); }

bool SettingsManager::IsReminderOn(std::string_view kind) const {
  const auto& kinds = ReminderKinds();
  const auto found = std::find(kinds.begin(), kinds.end(), kind);
  // An unknown kind is answered before the index is used, which would otherwise be one past the
  // end.
  return found == kinds.end() || reminders[static_cast<size_t>(found - kinds.begin())];
}

void SettingsManager::SetMusicVolume(int percent) {
  // A step up from 100 asks for 110 and stays at 100, so callers need not check the ends, and what
  // is stored passes ReadPercent at the next load.
  musicVolume = std::clamp(percent, 0, 100);
  if (PreferenceStore* prefs = Prefs()) prefs->SetInt(Key(kMusicVolumeKey), musicVolume);
  ApplyVolumes();
  Changed();
}

void SettingsManager::SetSoundVolume(int percent) {
  soundVolume = std::clamp(percent, 0, 100);
  if (PreferenceStore* prefs = Prefs()) prefs->SetInt(Key(kSoundVolumeKey), soundVolume);
  ApplyVolumes();
  Changed();
}

void SettingsManager::SetVibration(bool on) {
  vibration = on;
  if (PreferenceStore* prefs = Prefs()) prefs->SetInt(Key(kVibrationKey), on ? 1 : 0);
  Changed();
}

void SettingsManager::SetBatterySaver(bool on) {
  batterySaver = on;
  if (PreferenceStore* prefs = Prefs()) prefs->SetInt(Key(kBatterySaverKey), on ? 1 : 0);
  Changed();
}

void SettingsManager::SetNotation(NumberNotation value) {
  notation = value;
  if (PreferenceStore* prefs = Prefs()) prefs->SetString(Key(kNotationKey), std::string(NotationName(value)));
  // Has to come before the money event and OnNotationChanged, whose listeners format their numbers
  // with the program-wide notation.
  ApplyNotation();
  // The counters and the buy buttons write their numbers anew on a money event; a restore
  // of nothing sends one without sound or save.
  if (EconomyManager::Instance) EconomyManager::Instance->AddMoney(0, true);
  OnNotationChanged.Invoke();
  Changed();
}

void SettingsManager::SetReminder(std::string_view kind, bool on) {
  const auto& kinds = ReminderKinds();
  const auto found = std::find(kinds.begin(), kinds.end(), kind);
  // An unknown kind is neither stored nor announced.
  if (found == kinds.end()) return;
  // Set before the notifications manager is called, so IsReminderOn already gives the new answer
  // during that call.
  reminders[static_cast<size_t>(found - kinds.begin())] = on;
  if (PreferenceStore* prefs = Prefs()) prefs->SetInt(ReminderKey(kind), on ? 1 : 0);
  // Inside this block `reminders` is the notifications manager and hides the array of switches of
  // the same name.
  if (NotificationsManager* reminders = NotificationsManager::Instance) {
    if (on)
      reminders->RestoreReminder(kind);
    else
      reminders->CancelNotificationsOfKind(kind);
  }
  Changed();
}

void SettingsManager::SetTextSize(int step) {
  textSize = std::clamp(step, 0, static_cast<int>(kTextScales.size()) - 1);
  if (PreferenceStore* prefs = Prefs()) prefs->SetInt(Key(kTextSizeKey), textSize);
  ApplyTextSize();
  Changed();
}

// Needs no apply step, since ReducesMotion reads the member at each call. Sale labels and the tap
// mark ask every frame and follow at once; a ScalePop asks only in Play, so one already running
// finishes.
void SettingsManager::SetReducedMotion(bool on) {
  reducedMotion = on;
  if (PreferenceStore* prefs = Prefs()) prefs->SetInt(Key(kReducedMotionKey), on ? 1 : 0);
  Changed();
}

}  // namespace sh
