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
      if (!shownSlots_[i].empty()) s.OpenBackup(shownSlots_[i]);
    });
  if (Window) Window->OnWindowOpenEvent.AddListener([this] { Refresh(); });
  // Closed by its X: the preview is given up like with "Cancel".
  if (PreviewWindow)
    PreviewWindow->OnWindowCloseEvent.AddListener([this] {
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
    const GameSummary& now = preview->now;
    if (previewHeading) previewHeading->text = "Exported " + ShortTime(code.exportedAt);
    std::vector<std::array<std::string, 3>> rows = {
        {"Money", Money(code.money), Money(now.money)},
        {"Gems", std::to_string(code.gems), std::to_string(now.gems)},
        {"Level", std::to_string(code.level), std::to_string(now.level)},
        {"Merge level", std::to_string(code.mergeLevel), std::to_string(now.mergeLevel)},
    };
    for (const auto& [name, level] : code.upgrades) {
      std::string current = "-";
      for (const auto& [other, otherLevel] : now.upgrades)
        if (other == name) current = std::to_string(otherLevel);
      rows.push_back({name, std::to_string(level), current});
    }
    for (size_t i = 0; i < kPreviewRows; ++i) {
      if (previewRows[i]) previewRows[i]->SetActive(i < rows.size());
      if (i >= rows.size()) continue;
      if (previewLabel[i]) previewLabel[i]->text = rows[i][0];
      if (previewCode[i]) previewCode[i]->text = rows[i][1];
      if (previewNow[i]) previewNow[i]->text = rows[i][2];
    }
  }
  WindowsManager* windows = WindowsManager::Instance;
  if (!windows || !PreviewWindow) return;
  if (preview && !previewShown_) {
    previewShown_ = true;
    if (windows->CurrentOpenedWindow == Window) windows->OnWindowClose();
    PreviewWindow->OnWindowOpen();
  } else if (!preview && previewShown_ && windows->CurrentOpenedWindow == PreviewWindow) {
    windows->OnWindowClose();
    if (Window) Window->OnWindowOpen();
  }
}

}  // namespace sh
