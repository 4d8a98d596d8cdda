#pragma once
// What the device offers for taking a game along: its clipboard, a way to hand the player a
// file and to take one (or a pasted code) from them, and whether it keeps the game's files
// for good. The desktop has a clipboard and a data folder of its own; a browser page has a
// download, a file picker, a paste box, and storage it may clear unless asked to keep it.
#include <memory>
#include <optional>
#include <string>

namespace sh {

enum class StorageKeeping {
  Kept,         // the device keeps the files until the player removes them (a desktop's folder, or granted)
  Unknown,      // not asked yet, or no answer yet
  MayBeCleared, // the browser refused: it may clear the saves under storage pressure or after days away
};

class ITransferService {
 public:
  virtual ~ITransferService() = default;
  // Puts `text` on the clipboard; false where the device has none or refused.
  virtual bool CopyText(const std::string& text) = 0;
  // The clipboard's text where the device lets the game read it at once; nullopt otherwise.
  virtual std::optional<std::string> ClipboardText() = 0;
  // Hands the player a file (a browser's download); false where the device has no such way,
  // and the game keeps the file in its own folder instead.
  virtual bool OfferFile(const std::string& name, const std::string& text) = 0;
  enum class Ask { Paste, File };
  // Asks the player for a code to paste or a file to open (a browser page's own box and
  // picker); false where the device has none. The answer arrives later through TakeHandedIn.
  virtual bool AskForCode(Ask what) = 0;
  // A code or a file's text that the player handed in since the last call.
  virtual std::optional<std::string> TakeHandedIn() = 0;
  virtual StorageKeeping Keeping() const = 0;
  // Asks the device to keep the game's files for good (once there is progress to keep).
  virtual void AskToKeep() = 0;
  // True once AskToKeep was called in this run.
  virtual bool AskedToKeep() const = 0;
};

// A clipboard in memory and nothing else: the headless host, tests, and the base of the
// others. Its storage is a folder the device keeps.
class MemoryTransferService : public ITransferService {
 public:
  bool CopyText(const std::string& text) override;
  std::optional<std::string> ClipboardText() override;
  bool OfferFile(const std::string&, const std::string&) override { return false; }
  bool AskForCode(Ask) override { return false; }
  std::optional<std::string> TakeHandedIn() override;
  StorageKeeping Keeping() const override { return StorageKeeping::Kept; }
  void AskToKeep() override { asked_ = true; }
  bool AskedToKeep() const override { return asked_; }

  // What a player hands in, as a drop of a file on the window would (tests).
  void HandIn(std::string text) { handedIn_ = std::move(text); }

 protected:
  std::optional<std::string> clipboard_;
  std::optional<std::string> handedIn_;
  bool asked_ = false;
};

// The desktop window's: SDL's clipboard (the window host must be up).
std::unique_ptr<ITransferService> CreateWindowTransferService();

}  // namespace sh
