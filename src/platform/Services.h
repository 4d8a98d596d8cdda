#pragma once
// What a host hands the game: every device service, observed (the host owns them).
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
};

}  // namespace sh
