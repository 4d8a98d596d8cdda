#pragma once
// One run of the game on a host: the device services, the main scene, and the main loop as
// one Frame() function, so the same loop serves the desktop, the headless host, scripts,
// tests and benchmarks.
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/engine/Scene.h"
#include "platform/host/HostBackend.h"
#include "platform/services/DateTime.h"
#include "scene/BuildContext.h"
#include "scene/Config.h"

namespace sh {

class IFileSystem;
class DeferredSync;
class DataFolderLock;
class PreferenceStore;
class SaveFacility;
class IClock;
class GameTimeClock;
class INotificationService;
class ISocialNetwork;
class ICommandRunner;
class StepSmoothing;
class ITransferService;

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
  // The real-time clock (seconds, never going back) that spaces the saves' fsyncs at most a
  // second apart (platform/storage/DeferredSync.h); default: the monotonic system clock.
  std::function<double()> syncClock;
  // False: every save durable at once, as before the fsyncs were gathered (a benchmark's baseline).
  bool deferSyncs = true;
  // The device's clipboard and file hand-over, kept by the caller; default: a clipboard in memory.
  ITransferService* transfer = nullptr;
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
  // start hooks. Null with `error` set when the assets are bad, the data folder unusable, or
  // another game holds the data folder (kAlreadyOpen starts `error` then). The session holds
  // the data folder's lock until it is destroyed.
  static std::unique_ptr<GameSession> Create(const SessionOptions& options, IHostBackend& backend,
                                             std::string& error);
  static constexpr const char* kAlreadyOpen = "Spoolhaven is already open";  // = DataFolderLock's
  // The lock file in the data folder.
  static constexpr const char* kLockFileName = "spoolhaven.lock";  // = DataFolderLock's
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
  // A tap at a point of the screen, given as fractions of its width and height (0.5, 0.5 is
  // the middle), whatever lies there.
  void TapAt(float fx, float fy);
  void Background();
  void Foreground();
  // Moves the clock forward without ticking the game.
  void AdvanceClock(double seconds);
  // The quit hook, once; later calls do nothing. A window's size is kept for the next start.
  // Why the game stopped on its own (a reopen that found its files in the middle of a change it
  // could not finish); empty while it runs. Frame() returns false from then on.
  const std::string& StoppedBecause() const { return stoppedBecause_; }
  // False once it has stopped: there is no scene to run, tap or read then.
  bool Running() const { return scene_ != nullptr; }
  void Quit();

  nlohmann::ordered_json State() const;

 private:
  GameSession(IHostBackend& backend, GameConfig config);
  // The clock, the scene and its services, and the main scene's build; false with `error` set.
  bool BuildGame(std::optional<DateTime> clockStart, std::string& error);
  // What services.reopen asked for, done between two frames.
  void Reopen();
  void QueueGesture(Vec2 from, Vec2 to, int moveFrames);
  bool ScreenCentre(const std::string& path, Vec2& centre, std::string& error) const;

  IHostBackend& backend_;
  GameConfig config_;
  std::string dataFolder_;
  IFileSystem* fs_ = nullptr;
  std::unique_ptr<DataFolderLock> folderLock_;
  std::unique_ptr<DeferredSync> deferredSync_;
  bool deferSyncs_ = true;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<SaveFacility> saveFacility_;
  std::unique_ptr<IClock> clock_;
  GameTimeClock* gameClock_ = nullptr;
  std::unique_ptr<ICommandRunner> commandRunner_;
  std::unique_ptr<INotificationService> ownNotifications_;
  INotificationService* notifications_ = nullptr;
  std::unique_ptr<ISocialNetwork> social_;
  std::unique_ptr<StepSmoothing> smoothing_;  // declared before the scene: outlives it
  std::unique_ptr<ITransferService> ownTransfer_;
  ITransferService* transfer_ = nullptr;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<BuildContext> context_;
  std::deque<Input> scripted_;  // touches a script queued, one per frame
  bool quit_ = false;
  uint64_t seed_ = 1;
  std::function<void()> pendingReopen_;  // the change of files a reopen makes, while one waits
  bool windowClosed_ = false;
  std::string stoppedBecause_;
};

// The state as JSON text; bytes that are not UTF-8 (the debug log quotes the player's
// files) are replaced by U+FFFD, so the dump always succeeds.
std::string DumpState(const nlohmann::ordered_json& state, int indent);

}  // namespace sh
