#pragma once
// One run of the game on a host: the device services, the main scene, and the main loop as
// one Frame() function, so the same loop serves the desktop, the headless host, scripts,
// tests and benchmarks.
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/engine/Scene.h"
#include "platform/host/HostBackend.h"
#include "platform/services/DateTime.h"
#include "platform/services/LocalNotificationService.h"
#include "scene/BuildContext.h"
#include "scene/Config.h"

namespace sh {

class IFileSystem;
class PreferenceStore;
class SaveFacility;
class IClock;
class GameTimeClock;
class INotificationService;
class ISocialNetwork;
class ICommandRunner;
class HeldFileSystem;

struct SessionOptions {
  std::optional<std::string> dataDir;  // default: the player's data folder
  // The clock starts here and advances with game time; without it a windowed game uses the
  // system clock and a headless one starts at the system time and advances with game time.
  std::optional<DateTime> now;
  uint64_t seed = 1;
  // Folder holding game.json; empty: the game's own data, found from where the program lies.
  std::string assetDir;
  IFileSystem* fileSystem = nullptr;  // default: the real one
  bool desktopNotifications = false;  // deliver reminders on the desktop (the real game only)
  // The device's reminder service, kept by the caller (a phone's alarm and notification
  // service); default: the desktop's, with its list in the data folder.
  INotificationService* notifications = nullptr;
};

// A window size in window units.
struct WindowSize {
  int width = 0;
  int height = 0;
};

class GameSession {
 public:
  // The window's size when the game in `dataDir` (default: the player's data folder) last
  // closed, from its preference store; nullopt when none is kept. Only reads.
  static std::optional<WindowSize> RememberedWindowSize(const std::optional<std::string>& dataDir);

  // Builds the services and the main scene (creation hooks run); the first frame runs the
  // start hooks. Null with `error` set when the assets are bad or the data folder unusable.
  static std::unique_ptr<GameSession> Create(const SessionOptions& options, IHostBackend& backend,
                                             std::string& error);
  ~GameSession();

  Scene& GetScene() { return *scene_; }
  const Scene& GetScene() const { return *scene_; }
  IHostBackend& Backend() { return backend_; }
  const GameConfig& Config() const { return config_; }
  PreferenceStore& Prefs() { return *prefs_; }
  IClock& Clock() { return *clock_; }
  const std::string& DataFolder() const { return dataFolder_; }

  // One frame: platform events (or scripted touches), the scene's frame, drawing.
  // Returns false once the window was closed.
  bool Frame();
  // Frames until `seconds` of game time have passed.
  void RunSeconds(double seconds);

  // Player actions through the real pointer-event path. Tap and Drag aim at the centre of
  // the objects' screen rectangles, so a hidden or covered target is not hit; they return
  // false with `error` set when a path names no UI object.
  bool Tap(const std::string& path, std::string& error);
  bool Drag(const std::string& fromPath, const std::string& toPath, std::string& error);
  // A horizontal finger drag of `dx` pixels over the middle of the 3D view.
  void Swipe(float dx);
  void Background();
  void Foreground();
  // Moves the clock forward without ticking the game.
  void AdvanceClock(double seconds);
  // The quit hook, once; later calls do nothing. A window's size is kept for the next start.
  void Quit();

  // Reopens the game from its files, as a new launch would open them, after `change` (none:
  // the files as they are). First the running game closes as it does at quit (its quit hook
  // writes the time of leaving and the statistics); then its writes are held back, `change`
  // replaces files through the file system it is given, and the old scene is torn down with
  // nothing of it reaching the data folder; the preference store and the reminder list are
  // read again and the main scene is built anew (its start hooks run at the next frame). The
  // window, its renderer and the sound stay. A change that returns false cancels: the game
  // goes on as it was. Asked from inside a frame (a tap), it happens when the frame ends.
  void RequestReopen(ReopenChange change = {});
  // The same at once, between frames; false when the change refused or the new scene could
  // not be built (`error` says why; the old scene is gone then and Frame() does nothing).
  bool Reopen(const ReopenChange& change, std::string& error);
  // How many times the game was reopened in this session.
  int Reopens() const { return reopens_; }

  nlohmann::ordered_json State() const;

 private:
  GameSession(IHostBackend& backend, GameConfig config);
  // The services that read the data folder's files, and the main scene on them.
  void OpenServices();
  bool BuildScene(DateTime clockStart, std::string& error);
  void QueueGesture(Vec2 from, Vec2 to, int moveFrames);
  bool ScreenCentre(const std::string& path, Vec2& centre, std::string& error) const;

  IHostBackend& backend_;
  GameConfig config_;
  SessionOptions options_;
  std::string dataFolder_;
  IFileSystem* fs_ = nullptr;                   // the data folder's own, which writes
  std::unique_ptr<HeldFileSystem> sceneFiles_;  // what every service and the scene write through
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<SaveFacility> saveFacility_;
  std::unique_ptr<IClock> clock_;
  GameTimeClock* gameClock_ = nullptr;
  std::unique_ptr<ICommandRunner> commandRunner_;
  std::unique_ptr<INotificationService> ownNotifications_;
  NotificationDeliveryOptions delivery_;
  INotificationService* notifications_ = nullptr;
  std::unique_ptr<ISocialNetwork> social_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<BuildContext> context_;
  std::deque<Input> scripted_;  // touches a script queued, one per frame
  bool quit_ = false;
  bool windowClosed_ = false;
  bool inFrame_ = false;
  std::optional<ReopenChange> pendingReopen_;
  int reopens_ = 0;
};

// The state as JSON text; bytes that are not UTF-8 (the debug log quotes the player's
// files) are replaced by U+FFFD, so the dump always succeeds.
std::string DumpState(const nlohmann::ordered_json& state, int indent);

}  // namespace sh
