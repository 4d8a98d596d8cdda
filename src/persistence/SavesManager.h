#pragma once
// The player's saves beyond the one record: the export of the whole game as a code or a file,
// the import of one with a preview beside the current game (the current one kept aside, so
// one tap undoes it), the rotating backups kept by the time played, and the device's promise
// to keep the files (a browser asked for persistent storage once there is progress).
#include <optional>
#include <string>
#include <vector>

#include "persistence/GameTransfer.h"
#include "platform/engine/Component.h"
#include "platform/engine/ListenerEvent.h"
#include "platform/services/TransferService.h"

namespace sh {

class SavesManager : public Component {
 public:
  static SavesManager* Instance;

  // A backup is kept after every ten minutes of play (counted across launches).
  static constexpr double kBackupEverySeconds = 600.0;

  struct Preview {
    SaveCodeContent content;
    GameSummary code;  // what the code holds
    std::optional<GameSummary> now;  // the game as it is; nullopt when it cannot be read
    std::string from;  // "code", "file", or the backup's slot
  };
  struct Backup {
    std::string slot;
    std::string exportedAt;
    double money = 0;
  };

  // The last action's outcome for the player ("Code copied."), empty before any.
  std::string message;
  std::optional<Preview> preview;
  // Fired when the preview, the message, the backups or the storage answer change.
  ListenerEvent OnChanged;
  // What this run exported last (the state's figures), and the backups it kept.
  std::string lastExportedCode;
  double lastExportedMoney = 0;
  int backupsKept = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Export: the code onto the clipboard; the code as a file (a download in a browser, else
  // exports/ in the data folder).
  void CopyCode();
  void SaveFile();
  // Import: the clipboard's code (or a browser's paste box); a file (a browser's picker, else
  // the newest file in exports/); a backup. Each shows the preview, or says why it cannot.
  void PasteCode();
  void OpenFile();
  void OpenBackup(const std::string& slot);
  void ShowPreview(const std::string& text, const std::string& from);
  void CancelPreview();
  // Replaces the game with the previewed one: the current game kept aside, every file
  // replaced as one change, the game opened again from the files.
  void ConfirmImport();
  // Brings back the game the last import replaced, in one tap.
  void UndoImport();
  bool CanUndo() const;

  // The backups there are, newest slot first.
  std::vector<Backup> Backups() const;
  StorageKeeping Keeping() const;
  // The line the window shows about the device keeping the saves.
  std::string KeepingLine() const;

  // Keeps a backup now (the rotation moves on); false with `message` set when it could not.
  bool KeepBackup();

 private:
  std::optional<SaveCodeContent> ExportNow(std::string& error);
  // The game as a code now (kept as the last export), or nullopt once the player was told why not.
  std::optional<std::string> CodeNow();
  void Tell(const std::string& text);
  void Import(const SaveCodeContent& content, bool undo);
  double PlayedSeconds() const;
  ITransferService* Transfer() const;

  double playedAtLastBackup_ = -1;  // PlayedSeconds() when the recent backup was kept
  double sinceCheck_ = 0;
  StorageKeeping keeping_ = StorageKeeping::Unknown;
};

}  // namespace sh
