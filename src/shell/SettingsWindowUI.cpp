/*
 * Connects the settings controls to SettingsManager in both directions. Start gives the buttons
 * listeners that read the current setting, work out the next value and pass it to a setter; no
 * listener touches the display. Repainting is left to Refresh, which Start runs once and also
 * hooks to OnSettingsChanged, and which redraws from the manager's values. Controls that were left
 * null are skipped.
 */
#include "shell/SettingsWindowUI.h"

#include <string>

#include "platform/ui/Widgets.h"
#include "shell/SettingsManager.h"

namespace sh {
namespace {

// Instance is looked up at each tap rather than captured here, so a tap while there is no manager
// does nothing.
void Bind(Button* button, std::function<void(SettingsManager&)> action) {
  if (!button) return;
  button->onClick.AddListener([action = std::move(action)] {
    if (SettingsManager::Instance) action(*SettingsManager::Instance);
  });
}

void ShowSwitch(const SettingsWindowUI::Switch& sw, bool on, const std::string& text, Color onFace,
                Color offFace) {
  if (sw.label) sw.label->text = text;
  if (sw.face) sw.face->color = on ? onFace : offFace;
}

}  // namespace

void SettingsWindowUI::Start() {
  constexpr int kStep = SettingsManager::kVolumeStep;
  // The steppers pass on the plain sum without limiting it; on this side the range is held by
  // Refresh, which disables a button once its end is reached.
  Bind(music.down, [](SettingsManager& s) { s.SetMusicVolume(s.GetMusicVolume() - kStep); });
  Bind(music.up, [](SettingsManager& s) { s.SetMusicVolume(s.GetMusicVolume() + kStep); });
  Bind(sound.down, [](SettingsManager& s) { s.SetSoundVolume(s.GetSoundVolume() - kStep); });
  Bind(sound.up, [](SettingsManager& s) { s.SetSoundVolume(s.GetSoundVolume() + kStep); });
  Bind(vibration.button, [](SettingsManager& s) { s.SetVibration(!s.GetVibration()); });
  Bind(batterySaver.button, [](SettingsManager& s) { s.SetBatterySaver(!s.GetBatterySaver()); });
  // The listener outlives the loop, so it copies i. The same index picks the reminder kind here
  // and in Refresh, which ties the order of the array to ReminderKinds().
  for (size_t i = 0; i < reminders.size(); ++i)
    Bind(reminders[i].button, [i](SettingsManager& s) {
      const auto kind = SettingsManager::ReminderKinds()[i];
      s.SetReminder(kind, !s.IsReminderOn(kind));
    });
  Bind(notation.button, [](SettingsManager& s) {
    s.SetNotation(s.GetNotation() == NumberNotation::Suffixes ? NumberNotation::Scientific
                                                              : NumberNotation::Suffixes);
  });
  Bind(textSize.down, [](SettingsManager& s) { s.SetTextSize(s.GetTextSize() - 1); });
  Bind(textSize.up, [](SettingsManager& s) { s.SetTextSize(s.GetTextSize() + 1); });
  Bind(reducedMotion.button, [](SettingsManager& s) { s.SetReducedMotion(!s.GetReducedMotion()); });
  // The manager must have set Instance before this runs, since the subscription is not tried again
  // later.
  if (SettingsManager::Instance)
    SettingsManager::Instance->OnSettingsChanged.AddListener([this] { Refresh(); });
  Refresh();
}

void SettingsWindowUI::Refresh() {
  const SettingsManager* s = SettingsManager::Instance;
  if (!s) return;
  if (music.value) music.value->text = std::to_string(s->GetMusicVolume()) + "%";
  if (sound.value) sound.value->text = std::to_string(s->GetSoundVolume()) + "%";
  if (music.down) music.down->interactable = s->GetMusicVolume() > 0;
  if (music.up) music.up->interactable = s->GetMusicVolume() < 100;
  if (sound.down) sound.down->interactable = s->GetSoundVolume() > 0;
  if (sound.up) sound.up->interactable = s->GetSoundVolume() < 100;
  ShowSwitch(vibration, s->GetVibration(), s->GetVibration() ? "On" : "Off", OnFace, OffFace);
  ShowSwitch(batterySaver, s->GetBatterySaver(), s->GetBatterySaver() ? "On" : "Off", OnFace, OffFace);
  for (size_t i = 0; i < reminders.size(); ++i) {
    const bool on = s->IsReminderOn(SettingsManager::ReminderKinds()[i]);
    ShowSwitch(reminders[i], on, on ? "On" : "Off", OnFace, OffFace);
  }
  const bool suffixes = s->GetNotation() == NumberNotation::Suffixes;
  // Neither notation is an "off" state, so the face keeps OnFace and only the label changes.
  ShowSwitch(notation, true, suffixes ? "1.23M" : "1.23e6", OnFace, OffFace);
  const int size = s->GetTextSize();
  // The size is used as an index without a check, so it has to stay within kTextSizeNames.
  if (textSize.value) textSize.value->text = std::string(SettingsManager::kTextSizeNames[static_cast<size_t>(size)]);
  if (textSize.down) textSize.down->interactable = size > 0;
  // Sizes are indexes from zero: with 3 scales the up button would go dead at size 2.
  if (textSize.up) textSize.up->interactable = size + 1 < static_cast<int>(SettingsManager::kTextScales.size());
  ShowSwitch(reducedMotion, s->GetReducedMotion(), s->GetReducedMotion() ? "On" : "Off", OnFace, OffFace);
}

}  // namespace sh
