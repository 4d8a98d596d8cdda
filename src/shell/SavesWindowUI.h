#pragma once
#include <array>
#include <string>

#include "platform/engine/Component.h"

namespace sh {

class Button;
class SceneObject;
class Text;
class WindowObject;

// The saves window (export, import, backups, undo) and the preview window of an import.
// Sits on the saves window's root; shows what SavesManager holds whenever it changes.
class SavesWindowUI : public Component {
 public:
  static constexpr size_t kBackupRows = 4;
  static constexpr size_t kPreviewRows = 11;  // five of the game, six upgrades

  WindowObject* Window = nullptr;
  WindowObject* PreviewWindow = nullptr;
  Text* keeping = nullptr;
  Text* message = nullptr;
  Button* copyCode = nullptr;
  Button* saveFile = nullptr;
  Button* pasteCode = nullptr;
  Button* openFile = nullptr;
  Button* undo = nullptr;
  SceneObject* backupsHeading = nullptr;
  std::array<Button*, kBackupRows> backups{};
  std::array<Text*, kBackupRows> backupLabels{};
  // The preview: a heading, rows of label / in the code / now, and the two buttons.
  Text* previewHeading = nullptr;
  std::array<SceneObject*, kPreviewRows> previewRows{};
  std::array<Text*, kPreviewRows> previewLabel{}, previewCode{}, previewNow{};
  Button* confirm = nullptr;
  Button* cancel = nullptr;

  void Start() override;
  void Refresh();

  // "2026-12-23 12:00" from a stored time; the text itself when it does not read as one.
  static std::string ShortTime(const std::string& stored);
  // What a backup slot is called in the window.
  static std::string SlotName(const std::string& slot);

 private:
  std::array<std::string, kBackupRows> shownSlots_{};
  bool previewShown_ = false;
};

}  // namespace sh
