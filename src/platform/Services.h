#pragma once
// What a host hands the game: every device service, observed (the host owns them).
#include <functional>
#include <string>

namespace sh {

class IFileSystem;
class PreferenceStore;
class SaveFacility;
class DeferredSync;
class ISoundSource;
class IClock;
class INotificationService;
class ISocialNetwork;
class ITransferService;

struct Services {
  IFileSystem* fileSystem = nullptr;
  std::string dataFolder;
  PreferenceStore* prefs = nullptr;
  SaveFacility* saveFacility = nullptr;
  // Makes the saves durable at most once a second (platform/storage/DeferredSync.h); none: at once.
  DeferredSync* deferredSync = nullptr;
  ISoundSource* sound = nullptr;
  IClock* clock = nullptr;
  INotificationService* notifications = nullptr;
  ISocialNetwork* social = nullptr;
  ITransferService* transfer = nullptr;  // clipboard, files handed over, keeping the saves
  // Ends the running game at the end of this frame without its quit hook (nothing of it is
  // written any more), runs `change` on the data folder's files, and opens the game again
  // from them, as a launch would. Empty where the host cannot.
  std::function<void(std::function<void()> change)> reopen;
};

}  // namespace sh
