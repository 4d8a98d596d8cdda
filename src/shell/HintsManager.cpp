/*
 * Chooses at most one hint per frame and shows its bubble, keeping each hint's progress in the
 * preference store. Awake decides whether hints are enabled and restores the stored bits, so Hints
 * must be filled before it runs. Update then polls for finished actions, picks the first eligible
 * hint and switches the bubbles to match, while MarkDone lets other code report an action
 * directly.
 */
#include "shell/HintsManager.h"

#include "persistence/SaveController.h"
#include "platform/engine/Scene.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PreferenceStore.h"
#include "shell/WindowObject.h"
#include "shell/WindowsManager.h"

namespace sh {

HintsManager* HintsManager::Instance = nullptr;

namespace {

std::string HintKey(std::string_view id) {
  return std::string(HintsManager::kHintKeyPrefix) + std::string(id);
}

}  // namespace

void HintsManager::Awake() {
  Instance = this;
  const Services& services = GetScene().GetServices();
  PreferenceStore* prefs = services.prefs;
  const std::string enabledKey(kEnabledKey);
  if (prefs && prefs->HasKey(enabledKey)) {
    enabled = prefs->GetInt(enabledKey, 0) == 1;
  } else {
    // Decided once, at the first launch that has hints: only a game with no save yet is new.
    const std::string save = services.dataFolder + "/" + SaveController::kFileName;
    // Without a file system no save can be found, so the game counts as new.
    enabled = !(services.fileSystem && services.fileSystem->Exists(save));
    if (prefs) prefs->SetInt(enabledKey, enabled ? 1 : 0);
  }
  for (Hint& hint : Hints) {
    // A damaged value reads as nothing stored: at worst a hint shows again.
    int bits = prefs ? prefs->GetInt(HintKey(hint.id), 0) : 0;
    // Valid values are 0 to 3; a stored 7, for example, becomes 0.
    if (bits < 0 || bits > (kShownBit | kDoneBit)) bits = 0;
    hint.done = (bits & kDoneBit) != 0;
    hint.shown = (bits & kShownBit) != 0;
    // A stored 1 retires the hint, while 2 or 3 marks it done.
    hint.retired = hint.shown && !hint.done;
    if (hint.bubble) hint.bubble->SetActive(false);
  }
}

void HintsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

HintsManager::Hint* HintsManager::Find(std::string_view id) {
  for (Hint& hint : Hints)
    if (hint.id == id) return &hint;
  return nullptr;
}

const HintsManager::Hint* HintsManager::Visible() const {
  return visible >= 0 ? &Hints[static_cast<size_t>(visible)] : nullptr;
}

void HintsManager::Store(const Hint& hint) const {
  if (PreferenceStore* prefs = GetScene().GetServices().prefs)
    prefs->SetInt(HintKey(hint.id), (hint.shown ? kShownBit : 0) | (hint.done ? kDoneBit : 0));
}

void HintsManager::MarkDone(std::string_view id) {
  Hint* hint = Find(id);
  // With hints disabled nothing is recorded, and a repeated call does not write again.
  if (!enabled || !hint || hint->done) return;
  hint->done = true;
  Store(*hint);
}

bool HintsManager::WindowAllows(const Hint& hint) const {
  const WindowsManager* windows = WindowsManager::Instance;
  const WindowObject* shown = windows ? windows->CurrentOpenedWindow : nullptr;
  if (!shown) return true;
  return !hint.overWindow.empty() && shown->Owner().Name() == hint.overWindow;
}

void HintsManager::Update() {
  if (!enabled) return;
  int next = -1;
  for (size_t i = 0; i < Hints.size(); ++i) {
    Hint& hint = Hints[i];
    // Runs before the choice below, so a hint finished now gives way to the next one in the same
    // frame. An action done before its hint ever showed counts too.
    if (!hint.done && hint.isDone && hint.isDone()) MarkDone(hint.id);
    // Skips only the choice; later hints are still polled for completion.
    if (next >= 0 || hint.done || hint.retired) continue;
    if (hint.applies && hint.applies() && WindowAllows(hint)) next = static_cast<int>(i);
  }
  visible = next;
  for (size_t i = 0; i < Hints.size(); ++i) {
    Hint& hint = Hints[i];
    const bool show = static_cast<int>(i) == next;
    if (hint.bubble && hint.bubble->ActiveSelf() != show) hint.bubble->SetActive(show);
    if (show && !hint.shown) {
      // Stored on first showing, but retired stays false, so the hint can keep showing during this
      // launch.
      hint.shown = true;
      Store(hint);
    }
  }
}

}  // namespace sh
