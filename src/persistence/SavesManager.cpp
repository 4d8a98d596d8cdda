/*
 * Exports turn the running game into a code, and imports turn a code back into a game, with
 * backups taken along the way. ExportNow feeds both directions: it writes the current state to
 * disk and reads the files back as one content, used for codes, backups and the "now" side of a
 * preview. Text from the clipboard, a file or a backup slot meets in ShowPreview, and
 * ConfirmImport hands the accepted content to Import. Import replaces the files inside the reopen
 * callback, so its outcome reaches the player through a notice that the next game's Start picks
 * up.
 */
#include "persistence/SavesManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "persistence/GameFiles.h"
#include "persistence/SaveController.h"
#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/services/Clock.h"
#include "platform/storage/FileSystem.h"
#include "shell/NoticeUI.h"
#include "shell/StatisticsManager.h"

namespace sh {

SavesManager* SavesManager::Instance = nullptr;

namespace {

// What an import that reopened the game has to say in the game it opened.
std::string& NoticeForTheNextGame() {
  // A function-local static belongs to no component, so the text survives the reopening that ends
  // this manager and its scene.
  static std::string notice;
  return notice;
}

constexpr double kCheckEverySeconds = 2.0;

// Parsing with exceptions off yields a discarded value for broken JSON, which is not an object, so
// a missing or unreadable statistics file counts as 0 seconds. Damaged fields are counted by
// FromJson, but the count has no use here.
double StatisticsPlayed(const SaveCodeContent& content) {
  const auto found = content.files.find(StatisticsManager::kFileName);
  if (found == content.files.end()) return 0;
  const nlohmann::json root = nlohmann::json::parse(found->second, nullptr, false);
  int damaged = 0;
  return root.is_object() ? StatisticsManager::FromJson(root, damaged).secondsPlayed : 0;
}

}  // namespace

void SavesManager::Awake() { Instance = this; }

// The check keeps a manager that goes away late from clearing the pointer of one that has already
// taken its place.
void SavesManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

ITransferService* SavesManager::Transfer() const { return GetScene().GetServices().transfer; }

double SavesManager::PlayedSeconds() const {
  return StatisticsManager::Instance ? StatisticsManager::Instance->GetTotals().secondsPlayed : GetScene().Time();
}

void SavesManager::Start() {
  const Services& services = GetScene().GetServices();
  if (services.fileSystem) {
    // A game killed while keeping a backup or saving a file leaves its temporary file there.
    for (const char* sub : {transfer::kBackupFolder, transfer::kExportFolder})
      if (const std::string folder = services.dataFolder + "/" + sub; services.fileSystem->Exists(folder))
        RemoveStaleTemporaryFiles(*services.fileSystem, folder);
    // The count resumes from the play time stored inside the recent backup, which makes the
    // interval span launches. With 3000 s in that backup and 3400 s played in total, the next one
    // is due after 200 s more. Without a readable backup the base is 0, so a game with 600 s or
    // more gets one at the first check.
    const auto recent = transfer::ReadBackup(*services.fileSystem, services.dataFolder, transfer::kRecent);
    playedAtLastBackup_ = recent ? StatisticsPlayed(*recent) : 0;
  }
  // Cleared once told, or each later start in the same process would repeat it.
  if (std::string& notice = NoticeForTheNextGame(); !notice.empty()) {
    message = notice;
    NoticeUI::Tell(notice);
    notice.clear();
  }
  sinceCheck_ = kCheckEverySeconds;  // the first frame looks at once
}

void SavesManager::Update() {
  sinceCheck_ += GetScene().DeltaTime();
  // Handed-in text is taken on each frame, ahead of the two-second gate, so a file opens its
  // preview without that delay.
  if (ITransferService* device = Transfer()) {
    if (const auto handed = device->TakeHandedIn()) ShowPreview(*handed, "file");
  }
  if (sinceCheck_ < kCheckEverySeconds) return;
  sinceCheck_ = 0;
  const Services& services = GetScene().GetServices();
  ITransferService* device = Transfer();
  if (!device || !services.fileSystem) return;
  // The browser is asked to keep the files once there is progress worth keeping.
  if (!device->AskedToKeep() && services.fileSystem->Exists(services.dataFolder + "/" + SaveController::kFileName))
    device->AskToKeep();
  if (device->Keeping() != keeping_) {
    keeping_ = device->Keeping();
    OnChanged.Invoke();
  }
  const double played = PlayedSeconds();
  // Totals below the backup's mean that another game or reset statistics are in play. With 1000 s
  // now against 5000 s in the backup, the difference of -4000 would hold the next backup off for
  // 4600 s of play, so the second condition takes one at once.
  if (played - playedAtLastBackup_ >= kBackupEverySeconds || played < playedAtLastBackup_) {
    // Tried again only after another stretch of play when it fails (a full disk).
    playedAtLastBackup_ = played;
    if (KeepBackup()) OnChanged.Invoke();
  }
}

void SavesManager::Tell(const std::string& text) {
  message = text;
  OnChanged.Invoke();
}

// The files are brought up to the game in memory first: the record is saved at every gain,
// the statistics only every few seconds.
std::optional<SaveCodeContent> SavesManager::ExportNow(std::string& error) {
  if (SaveController* save = SaveController::Instance) {
    // While saving is held back, memory holds a new game and the disk the unread progress. Neither
    // is a true export, so the refusal comes before anything is written or read.
    if (save->savingHeldBack) {
      error = "Your saved game could not be read just now,\nso it cannot be exported.";
      return std::nullopt;
    }
    save->SaveGameValues();
  }
  if (StatisticsManager* stats = StatisticsManager::Instance) stats->Flush();
  const Services& services = GetScene().GetServices();
  // Content returned from here proves that the file system and the clock exist. KeepBackup,
  // SaveFile and Import rely on that and use both without checking again.
  if (!services.fileSystem || !services.clock) {
    error = "There is nothing to export.";
    return std::nullopt;
  }
  return transfer::ReadGame(*services.fileSystem, services.dataFolder, services.clock->Now(), true, error);
}

bool SavesManager::KeepBackup() {
  std::string error;
  const auto game = ExportNow(error);
  const Services& services = GetScene().GetServices();
  // A failed export is turned into a failed FsResult, so both kinds of failure share the log line
  // below and leave the backup count as it was.
  FsResult kept = game ? transfer::RotateBackups(*services.fileSystem, services.dataFolder, *game,
                                                 services.clock->Now())
                       : FsResult::Fail(error);
  if (!kept) {
    DebugLog::Log("Saves: no backup was kept: " + kept.message);
    return false;
  }
  ++backupsKept;
  playedAtLastBackup_ = PlayedSeconds();
  return true;
}

// The player is told here why there is no code, so callers just return on nullopt and must not
// overwrite that message.
std::optional<std::string> SavesManager::CodeNow() {
  std::string error;
  const auto game = ExportNow(error);
  if (!game) {
    Tell(error);
    return std::nullopt;
  }
  lastExportedCode = save_code::Encode(*game);
  lastExportedMoney = transfer::Summarize(*game).money;
  return lastExportedCode;
}

void SavesManager::CopyCode() {
  const auto code = CodeNow();
  if (!code) return;
  ITransferService* device = Transfer();
  Tell(device && device->CopyText(*code) ? "The code is copied: keep it somewhere safe."
                                         : "The code could not be copied.");
}

void SavesManager::SaveFile() {
  const auto code = CodeNow();
  if (!code) return;
  const Services& services = GetScene().GetServices();
  const std::string name = transfer::ExportFileName(services.clock->Now());
  // A device that declines the offer is no failure: the same text then goes to the exports folder.
  // The added line break is whitespace, which a reader of codes ignores.
  if (ITransferService* device = Transfer(); device && device->OfferFile(name, *code + "\n"))
    return Tell("Saved as " + name);
  const std::string folder = services.dataFolder + "/" + transfer::kExportFolder;
  FsResult written = services.fileSystem->CreateDirectories(folder);
  // The result is reused for the write, so the message shown belongs to whichever step failed.
  if (written) written = AtomicWriteFile(*services.fileSystem, folder + "/" + name, *code + "\n");
  Tell(written ? "Saved as\n" + folder + "/" + name : "The file could not be saved:\n" + written.message);
}

void SavesManager::PasteCode() {
  ITransferService* device = Transfer();
  if (!device) return Tell("There is no clipboard here.");
  // True means the device has taken over the asking, so the clipboard is not read and this call
  // opens no preview.
  if (device->AskForCode(ITransferService::Ask::Paste)) return;
  const auto text = device->ClipboardText();
  if (!text) return Tell("Copy a save code first, then paste it here.");
  ShowPreview(*text, "code");
}

void SavesManager::OpenFile() {
  if (ITransferService* device = Transfer(); device && device->AskForCode(ITransferService::Ask::File)) return;
  // Without a picker: the newest file in exports/, where the game saves them and where the
  // player can put one.
  const Services& services = GetScene().GetServices();
  const std::string folder = services.dataFolder + "/" + transfer::kExportFolder;
  std::vector<std::string> names = services.fileSystem->List(folder);
  // The size test comes first because the subtraction is unsigned: a name shorter than the
  // extension would wrap to a huge position and make compare throw. It also drops a name that is
  // nothing but the extension.
  std::erase_if(names, [](const std::string& n) {
    const std::string_view ext = transfer::kCodeExtension;
    return n.size() <= ext.size() || n.compare(n.size() - ext.size(), ext.size(), ext) != 0;
  });
  if (names.empty()) return Tell("Drop a save file on the window, or put one into\n" + folder + "\nto open it here.");
  // The names carry their time, so the last in order is the newest.
  const std::string newest = *std::max_element(names.begin(), names.end());
  FileRead read = ReadRetrying(*services.fileSystem, folder + "/" + newest, save_code::kMaxCodeBytes);
  if (!read.content) return Tell(newest + " could not be read.");
  ShowPreview(*read.content, newest);
}

void SavesManager::OpenBackup(const std::string& slot) {
  const Services& services = GetScene().GetServices();
  FileRead read =
      ReadRetrying(*services.fileSystem, transfer::BackupPath(services.dataFolder, slot), save_code::kMaxCodeBytes);
  if (!read.content) return Tell("That backup could not be read.");
  ShowPreview(*read.content, slot);
}

void SavesManager::ShowPreview(const std::string& text, const std::string& from) {
  std::string error;
  auto content = transfer::ReadCode(text, error);
  if (!content) {
    // An earlier preview goes too, or a confirmation after this refusal would import content the
    // player is no longer looking at.
    preview.reset();
    return Tell(error + "\nNothing was changed.");
  }
  Preview shown;
  // Summarized before the move on the next line empties the content.
  shown.code = transfer::Summarize(*content);
  shown.content = std::move(*content);
  shown.from = from;
  std::string ignored;
  // This saves the running game as a side effect. A failure just leaves the current side of the
  // comparison empty, and the code can still be looked at; Import does its own export and refuses
  // there.
  if (const auto now = ExportNow(ignored)) shown.now = transfer::Summarize(*now);
  preview = std::move(shown);
  message.clear();
  OnChanged.Invoke();
}

void SavesManager::CancelPreview() {
  preview.reset();
  OnChanged.Invoke();
}

// Tests for the file's existence without decoding it, so UndoImport can still find it unreadable
// and say so.
bool SavesManager::CanUndo() const {
  const Services& services = GetScene().GetServices();
  return services.fileSystem &&
         services.fileSystem->Exists(transfer::BackupPath(services.dataFolder, transfer::kBeforeImport));
}

void SavesManager::ConfirmImport() {
  if (!preview) return;
  // Moved into a local first, because Import takes a reference and the reset destroys the preview
  // that owned the content. The preview is gone even if Import then refuses.
  const SaveCodeContent content = std::move(preview->content);
  preview.reset();
  Import(content, false);
}

void SavesManager::UndoImport() {
  const Services& services = GetScene().GetServices();
  // Held in memory from here on, so the import no longer depends on what happens to the slot's
  // file.
  const auto before = transfer::ReadBackup(*services.fileSystem, services.dataFolder, transfer::kBeforeImport);
  if (!before) return Tell("There is no earlier game to bring back.");
  Import(*before, true);
}

void SavesManager::Import(const SaveCodeContent& content, bool undo) {
  std::string error;
  // The game as it is now goes to the files first, so the copy kept aside is all of it.
  if (!ExportNow(error)) return Tell(error + "\nNothing was changed.");
  Services& services = GetScene().GetServices();
  // The last point at which the import can be refused with this game still running; a later
  // failure is reported in the reopened one.
  if (!services.reopen) return Tell("The game cannot be replaced while it runs here.");
  IFileSystem* fs = services.fileSystem;
  const std::string folder = services.dataFolder;
  const DateTime now = services.clock->Now();
  // The files change once this game has stopped writing them, and the game opens again from
  // them: nothing of this game is written over the new one.
  services.reopen([fs, folder, content, now, undo] {
    // The callback works on copies of the content, folder and time and does not touch this
    // manager, which may be gone when it runs. The file system is a plain pointer, so it must
    // outlive the reopening.
    const transfer::ImportResult result = transfer::ImportGame(*fs, folder, content, now);
    NoticeForTheNextGame() =
        !result.done ? result.message
        : undo       ? "The game from before the import is back."
                     : "Game imported.\n\"Undo import\" in Saves brings back the old one.";
    DebugLog::Log("Saves: " + (result.done ? std::string(undo ? "undid the import" : "imported a game")
                                           : "import refused: " + result.message));
  });
}

std::vector<SavesManager::Backup> SavesManager::Backups() const {
  std::vector<Backup> backups;
  const Services& services = GetScene().GetServices();
  if (!services.fileSystem) return backups;
  for (const char* slot : {transfer::kRecent, transfer::kHour, transfer::kDay, transfer::kBeforeImport}) {
    const auto content = transfer::ReadBackup(*services.fileSystem, services.dataFolder, slot);
    // An empty or unreadable slot is left out, so the list holds between zero and four entries.
    // Each call reads and decodes the slots anew.
    if (!content) continue;
    backups.push_back({slot, content->exportedAt, transfer::Summarize(*content).money});
  }
  return backups;
}

StorageKeeping SavesManager::Keeping() const {
  const ITransferService* device = GetScene().GetServices().transfer;
  // Without a transfer service no browser is there to clear anything, so the files count as kept.
  return device ? device->Keeping() : StorageKeeping::Kept;
}

std::string SavesManager::KeepingLine() const {
  switch (Keeping()) {
    case StorageKeeping::Kept:
      return "Your saves are kept on this device, with backups.";
    case StorageKeeping::MayBeCleared:
      return "This browser may clear your saves: add the game\nto your home screen, and export a backup.";
    case StorageKeeping::Unknown:
      // Unknown leaves the switch for the cautious line below, which promises nothing about how
      // long the browser keeps the files.
      break;
  }
  return "Your saves are kept in this browser.\nExport a backup to be safe.";
}

}  // namespace sh
