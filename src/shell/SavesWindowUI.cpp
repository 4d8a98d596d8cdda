/*
 * Connects the saves and preview windows to SavesManager: the buttons call its actions, and
 * Refresh rewrites texts, backup rows and preview from its state. Refresh runs at Start, when the
 * saves window opens and at each OnChanged, so the button handlers do no redrawing themselves.
 * previewShown_ remembers that the preview window was opened, which keeps repeated refreshes from
 * opening it again.
 */
#include "shell/SavesWindowUI.h"

#include <cstdio>

#include "core/NumberSystem.h"
#include "persistence/SavesManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/services/DateTime.h"
#include "platform/ui/Widgets.h"
#include "shell/WindowObject.h"
#include "shell/WindowsManager.h"

namespace sh {
namespace {

// The manager is looked up at the click, not when binding, so a click while there is none does
// nothing.
void Bind(Button* button, std::function<void(SavesManager&)> action) {
  if (!button) return;
  button->onClick.AddListener([action = std::move(action)] {
    if (SavesManager::Instance) action(*SavesManager::Instance);
  });
}

std::string Money(double money) { return "$" + NumberSystem::OutputTwoNumbers(money); }

}  // namespace

std::string SavesWindowUI::ShortTime(const std::string& stored) {
  const auto at = DateTimeText::Parse(stored);
  if (!at) return stored;
  const DateTime::Civil c = at->ToCivil();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", c.year, c.month, c.day, c.hour, c.minute);
  return text;
}

std::string SavesWindowUI::SlotName(const std::string& slot) {
  if (slot == transfer::kRecent) return "Last 10 minutes";
  if (slot == transfer::kHour) return "An hour back";
  if (slot == transfer::kDay) return "A day back";
  if (slot == transfer::kBeforeImport) return "Before the import";
  return slot;
}

void SavesWindowUI::Start() {
  Bind(copyCode, [](SavesManager& s) { s.CopyCode(); });
  Bind(saveFile, [](SavesManager& s) { s.SaveFile(); });
  Bind(pasteCode, [](SavesManager& s) { s.PasteCode(); });
  Bind(openFile, [](SavesManager& s) { s.OpenFile(); });
  Bind(undo, [](SavesManager& s) { s.UndoImport(); });
  Bind(confirm, [](SavesManager& s) { s.ConfirmImport(); });
  Bind(cancel, [](SavesManager& s) { s.CancelPreview(); });
  for (size_t i = 0; i < kBackupRows; ++i)
    Bind(backups[i], [this, i](SavesManager& s) {
      // The button is bound once but its row can show different backups over time, so the slot is
      // read at the click. An empty slot marks a row without a backup.
      if (!shownSlots_[i].empty()) s.OpenBackup(shownSlots_[i]);
    });
  if (Window) Window->OnWindowOpenEvent.AddListener([this] { Refresh(); });
  // Closed by its X: the preview is given up like with "Cancel".
  if (PreviewWindow)
    PreviewWindow->OnWindowCloseEvent.AddListener([this] {
      // This is the one place that clears the flag, also for closes that Refresh starts. It is
      // cleared before the cancel, so a Refresh run from within finds no preview window left to
      // close.
      previewShown_ = false;
      if (SavesManager::Instance && SavesManager::Instance->preview) SavesManager::Instance->CancelPreview();
    });
  if (SavesManager::Instance) SavesManager::Instance->OnChanged.AddListener([this] { Refresh(); });
  Refresh();
}

void SavesWindowUI::Refresh() {
  SavesManager* saves = SavesManager::Instance;
  if (!saves) return;
  if (keeping) keeping->text = saves->KeepingLine();
  if (message) message->text = saves->message;
  if (undo) undo->Owner().SetActive(saves->CanUndo());
  const std::vector<SavesManager::Backup> kept = saves->Backups();
  if (backupsHeading) backupsHeading->SetActive(!kept.empty());
  for (size_t i = 0; i < kBackupRows; ++i) {
    // With two backups kept, rows 0 and 1 hold their slots and rows 2 and 3 are emptied and
    // hidden; backups past kBackupRows are not listed.
    shownSlots_[i] = i < kept.size() ? kept[i].slot : "";
    if (backups[i]) backups[i]->Owner().SetActive(i < kept.size());
    if (backupLabels[i] && i < kept.size())
      backupLabels[i]->text =
          SlotName(kept[i].slot) + ": " + ShortTime(kept[i].exportedAt) + ", " + Money(kept[i].money);
  }

  // The preview takes the saves window's place while it is up, and gives it back.
  const auto& preview = saves->preview;
  if (preview) {
    const GameSummary& code = preview->code;
    if (previewHeading) previewHeading->text = "Exported " + ShortTime(code.exportedAt);
    const std::vector<transfer::PreviewRow> rows = transfer::PreviewRows(code, preview->now, Money);
    for (size_t i = 0; i < kPreviewRows; ++i) {
      if (previewRows[i]) previewRows[i]->SetActive(i < rows.size());
      // Surplus rows are hidden above and must be skipped here, since rows[i] would read past the
      // end.
      if (i >= rows.size()) continue;
      if (previewLabel[i]) previewLabel[i]->text = rows[i].label;
      if (previewCode[i]) previewCode[i]->text = rows[i].code;
      if (previewNow[i]) previewNow[i]->text = rows[i].now;
    }
  }
  WindowsManager* windows = WindowsManager::Instance;
  if (!windows || !PreviewWindow) return;
  if (preview && !previewShown_) {
    // Set before any window call, because those can fire events that lead back into Refresh, which
    // must not open the preview twice. A preview that changes while its window is up only gets its
    // rows rewritten.
    previewShown_ = true;
    if (windows->CurrentOpenedWindow == Window) windows->OnWindowClose();
    PreviewWindow->OnWindowOpen();
  } else if (!preview && previewShown_ && windows->CurrentOpenedWindow == PreviewWindow) {
    // Reached when the preview has ended while its window is still the open one. After a close by
    // the X the flag is already false, so the saves window is not reopened.
    windows->OnWindowClose();
    if (Window) Window->OnWindowOpen();
  }
}

}  // namespace sh
