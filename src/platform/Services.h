#pragma once
// What a host hands the game: every device service, observed (the host owns them).
#include <functional>
#include <string>

namespace sh {

class IFileSystem;
class PreferenceStore;
class SaveFacility;
class ISoundSource;
class IClock;
class INotificationService;
class ISocialNetwork;

// A change of the data folder's files made while the game reopens from them; given the file
// system that writes (the scene's own is held back by then). False leaves the game as it was.
using ReopenChange = std::function<bool(IFileSystem&)>;

struct Services {
  IFileSystem* fileSystem = nullptr;
  std::string dataFolder;
  PreferenceStore* prefs = nullptr;
  SaveFacility* saveFacility = nullptr;
  ISoundSource* sound = nullptr;
  IClock* clock = nullptr;
  INotificationService* notifications = nullptr;
  ISocialNetwork* social = nullptr;
  // Asks the session to reopen the game from its files at the end of this frame, after the
  // change (none: the files as they are); empty where no session runs the scene.
  std::function<void(ReopenChange)> requestReopen;
};

}  // namespace sh
