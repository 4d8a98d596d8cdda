#pragma once
#include <array>
#include <string>
#include <string_view>

#include "core/NumberSystem.h"
#include "platform/engine/Component.h"
#include "platform/engine/ListenerEvent.h"

namespace sh {

class PreferenceStore;

// The player's settings: the music and sound volumes, vibration, the battery saver, which
// reminders go out, how large numbers are written, the text size and reduced motion. Kept in
// the preference store, one key each; a missing or damaged value stands at its default. The saved record's own
// `musicVolume` and `vibration` are carried by the save as they are and read by nobody here.
class SettingsManager : public Component {
 public:
  static SettingsManager* Instance;

  // Volumes in percent, moved in steps by the window's buttons.
  static constexpr int kVolumeStep = 10;
  static constexpr int kDefaultMusicVolume = 50;
  static constexpr int kDefaultSoundVolume = 100;

  static constexpr std::string_view kMusicVolumeKey = "SettingsMusicVolume";
  static constexpr std::string_view kSoundVolumeKey = "SettingsSoundVolume";
  static constexpr std::string_view kVibrationKey = "SettingsVibration";
  static constexpr std::string_view kNotationKey = "SettingsNumberNotation";
  static constexpr std::string_view kBatterySaverKey = "SettingsBatterySaver";
  static constexpr std::string_view kTextSizeKey = "SettingsTextSize";
  static constexpr std::string_view kReducedMotionKey = "SettingsReducedMotion";
  // The text sizes, from the game's own: how much larger each draws every text, and its name.
  static constexpr std::array<float, 3> kTextScales{1.0f, 1.15f, 1.3f};
  static constexpr std::array<std::string_view, 3> kTextSizeNames{"Normal", "Large", "Largest"};
  // One key per reminder kind: this prefix and the kind's name ("offlineearnings", ...).
  static constexpr std::string_view kReminderKeyPrefix = "SettingsReminder.";
  // The reminder kinds, in the order the window lists them.
  static const std::array<std::string_view, 3>& ReminderKinds();

  // Fires after every change the player makes.
  ListenerEvent OnSettingsChanged;
  // Fires when the notation changes, before OnSettingsChanged: every text that shows an
  // amount writes it anew.
  ListenerEvent OnNotationChanged;

  // Reads the store and sets the mixer and the notation before anything plays or prints.
  void Awake() override;
  void OnDestroy() override;

  int GetMusicVolume() const { return musicVolume; }
  int GetSoundVolume() const { return soundVolume; }
  bool GetVibration() const { return vibration; }
  NumberNotation GetNotation() const { return notation; }
  bool GetBatterySaver() const { return batterySaver; }
  // 0 for the game's own text size, up to kTextScales.size() - 1.
  int GetTextSize() const { return textSize; }
  bool GetReducedMotion() const { return reducedMotion; }
  // True while the player asked for less motion: no shakes, sparks, pops or rolling
  // counters. Anything that moves only to please the eye asks here.
  static bool ReducesMotion() { return Instance && Instance->reducedMotion; }
  // Unknown kinds are on: nothing here stops a reminder it does not know.
  bool IsReminderOn(std::string_view kind) const;

  // Each clamps to its range, stores, applies at once and fires OnSettingsChanged.
  void SetMusicVolume(int percent);
  void SetSoundVolume(int percent);
  // Phones buzz on rewards when it is on; the desktop has nothing to buzz, the choice is kept.
  void SetVibration(bool on);
  void SetNotation(NumberNotation value);
  // When on, a window left untouched for a while draws fewer frames a second, and all of
  // them again at the next touch (the host decides how few; the headless one draws none).
  void SetBatterySaver(bool on);
  // Switching a reminder off also withdraws the ones of its kind already pending; switching
  // it on again brings back the one that was due and is still to come.
  void SetReminder(std::string_view kind, bool on);
  // Every text of the game is drawn kTextScales[step] times larger, as far as it has room.
  void SetTextSize(int step);
  void SetReducedMotion(bool on);

  // The texts the store holds for the notation.
  static std::string_view NotationName(NumberNotation value);

 private:
  PreferenceStore* Prefs() const;
  void Load();
  void ApplyVolumes() const;
  void ApplyNotation() const;
  void ApplyTextSize() const;
  void Changed();
  int ReadPercent(std::string_view key, int fallback) const;
  bool ReadSwitch(std::string_view key, bool fallback) const;

  int musicVolume = kDefaultMusicVolume;
  int soundVolume = kDefaultSoundVolume;
  bool vibration = true;
  NumberNotation notation = NumberNotation::Suffixes;
  bool batterySaver = false;
  int textSize = 0;
  bool reducedMotion = false;
  std::array<bool, 3> reminders{true, true, true};  // by ReminderKinds()
};

}  // namespace sh
