#include "scene/GameSession.h"

#include "platform/audio/SoundSource.h"
#include "platform/engine/DebugLog.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/StepSmoothing.h"
#include "platform/services/Clock.h"
#include "platform/services/CommandRunner.h"
#include "platform/services/LocalNotificationService.h"
#include "platform/services/NotificationService.h"
#include "platform/services/SocialNetwork.h"
#include "platform/services/TransferService.h"
#include "platform/storage/AssetFolder.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/DeferredSync.h"
#include "platform/storage/FakeFileSystem.h"
#include "platform/storage/FileGroup.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFacility.h"
#include "platform/ui/EventSystem.h"
#include "shell/SettingsManager.h"

namespace sh {
namespace {

// The leading slash lets this be appended straight to the data folder, and also serve as a full
// path in the in-memory copy below.
constexpr const char* kPreferencesFile = "/preferences.json";
// The window's size lives in the preference store beside the game's own keys.
constexpr const char* kWindowWidthKey = "WindowWidth";
constexpr const char* kWindowHeightKey = "WindowHeight";
// The range the command line accepts for --width and --height.
constexpr int kMinWindowSide = 120;
constexpr int kMaxWindowSide = 8192;

// Both ends are included. The same test guards reading and writing, so Quit never stores a side
// that the next start would refuse.
bool UsableSide(int side) { return side >= kMinWindowSide && side <= kMaxWindowSide; }

// How often a reopen tries to finish a change its files are in the middle of.
constexpr int kReopenFinishAttempts = 3;

}  // namespace

// Needs no session, so a caller can ask before it creates the window. One unusable side discards
// the pair, and an unreadable file simply counts as no remembered size.
std::optional<WindowSize> GameSession::RememberedWindowSize(const std::optional<std::string>& dataDir) {
  const std::string path = ResolveDataFolder(dataDir) + kPreferencesFile;
  std::string error;
  const auto text = RealFileSystem().ReadFile(path, error, PreferenceStore::kMaxFileBytes);
  if (!text) return std::nullopt;
  // Read through a throwaway in-memory copy: setting a damaged file aside is the game's own
  // load's business, once.
  FakeFileSystem copy;
  copy.SetFile(kPreferencesFile, *text);
  PreferenceStore prefs(copy, kPreferencesFile);
  prefs.Load();
  const WindowSize size{prefs.GetInt(kWindowWidthKey), prefs.GetInt(kWindowHeightKey)};
  if (!UsableSide(size.width) || !UsableSide(size.height)) return std::nullopt;
  return size;
}

GameSession::GameSession(IHostBackend& backend, GameConfig config)
    : backend_(backend), config_(std::move(config)) {}

GameSession::~GameSession() {
  // Components observe the services; the scene goes first.
  scene_.reset();
  if (deferredSync_) deferredSync_->Flush();
  folderLock_.reset();
}

std::unique_ptr<GameSession> GameSession::Create(const SessionOptions& options, IHostBackend& backend,
                                                 std::string& error) {
  std::string assetDir = options.assetDir;
  // The game's own data is no file of the player's: it is looked up on the real disk even
  // when a test hands the session a fake one.
  if (assetDir.empty()) {
    const auto found = FindAssetFolder(RealFileSystem(), ExecutablePath(), error);
    if (!found) return nullptr;
    assetDir = *found;
  }
  std::unique_ptr<GameSession> session;
  try {
    session.reset(new GameSession(backend, GameConfig::Load(assetDir + "/game.json")));
  } catch (const ConfigError& e) {
    error = e.what();
    return nullptr;
  }
  GameSession& s = *session;
  s.fs_ = options.fileSystem ? options.fileSystem : &RealFileSystem();
  s.dataFolder_ = ResolveDataFolder(options.dataDir);
  if (const FsResult made = s.fs_->CreateDirectories(s.dataFolder_); !made) {
    error = "data folder " + s.dataFolder_ + " cannot be created: " + made.message;
    return nullptr;
  }
  // Before anything is read or written: one game per data folder.
  s.folderLock_ = std::make_unique<DataFolderLock>(*s.fs_, s.dataFolder_);
  switch (s.folderLock_->GetState()) {
    case DataFolderLock::State::Held:
      break;
    case DataFolderLock::State::Busy:
      error = s.folderLock_->BusyMessage();
      return nullptr;
    case DataFolderLock::State::Unsupported:
      DebugLog::Log("The data folder could not be locked (" + s.folderLock_->Problem() +
                    "); playing without its lock");
      break;
    case DataFolderLock::State::Failed:
      error = "the data folder " + s.dataFolder_ + " cannot be locked now (" + s.folderLock_->Problem() +
              "); nothing was changed, try again";
      return nullptr;
  }
  // A game killed in the middle of a save leaves its temporary file behind; the file it was
  // replacing is whole, so the litter goes before anything is read.
  if (const int stale = RemoveStaleTemporaryFiles(*s.fs_, s.dataFolder_); stale > 0)
    DebugLog::Log("Removed " + std::to_string(stale) + " unfinished temporary file(s) of an earlier run");
  // A change of several files that a kill or a power cut interrupted is finished before any
  // of them is read. One that cannot be finished now leaves the files in doubt: the game
  // stops rather than play, or save, on half of it.
  if (const JournalRecovery journal = FinishInterruptedCommit(*s.fs_, s.dataFolder_);
      journal.state == JournalState::Unreadable) {
    error = "the game's files in " + s.dataFolder_ +
            " are in the middle of a change that cannot be finished now (" + journal.message +
            "); nothing was changed, try again";
    return nullptr;
  }
  s.prefs_ = std::make_unique<PreferenceStore>(*s.fs_, s.dataFolder_ + kPreferencesFile);
  s.prefs_->Load();
  s.deferredSync_ = std::make_unique<DeferredSync>(*s.fs_, options.syncClock);
  s.deferSyncs_ = options.deferSyncs;
  s.saveFacility_ = std::make_unique<SaveFacility>(*s.fs_, s.deferSyncs_ ? s.deferredSync_.get() : nullptr);
  s.social_ = std::make_unique<LoggingSocialNetwork>();
  // Only the real game reaches the desktop; tests and headless runs keep the list alone.
  NotificationDeliveryOptions delivery;
  if (options.desktopNotifications) {
    s.commandRunner_ = std::make_unique<PosixCommandRunner>();
  } else {
    s.commandRunner_ = std::make_unique<RecordingCommandRunner>();
    delivery.desktopWhileRunning = false;
    delivery.closedGame = ClosedGameDelivery::None;
  }
  if (options.notifications) {
    s.notifications_ = options.notifications;
  } else {
    s.ownNotifications_ = std::make_unique<LocalNotificationService>(
        *s.fs_, s.dataFolder_ + "/notifications.json", *s.commandRunner_, delivery);
    s.notifications_ = s.ownNotifications_.get();
  }
  if (!options.transfer) s.ownTransfer_ = std::make_unique<MemoryTransferService>();
  ITransferService* transfer = options.transfer ? options.transfer : s.ownTransfer_.get();
  s.seed_ = options.seed;
  s.transfer_ = transfer;
  // With --now, and on the headless host, the clock runs with game time.
  std::optional<DateTime> clockStart;
  if (options.now || !backend.HasWindow()) clockStart = options.now.value_or(SystemClock().Now());
  if (!s.BuildGame(clockStart, error)) return nullptr;
  return session;
}

bool GameSession::BuildGame(std::optional<DateTime> clockStart, std::string& error) {
  scene_ = std::make_unique<Scene>(seed_);
  Scene* scene = scene_.get();
  if (clockStart) {
    auto clock = std::make_unique<GameTimeClock>(*clockStart, [scene] { return scene->Time(); });
    gameClock_ = clock.get();
    clock_ = std::move(clock);
  } else {
    gameClock_ = nullptr;
    clock_ = std::make_unique<SystemClock>();
  }

  Services& services = scene->GetServices();
  services.fileSystem = fs_;
  services.dataFolder = dataFolder_;
  services.prefs = prefs_.get();
  services.saveFacility = saveFacility_.get();
  services.deferredSync = deferredSync_.get();
  services.sound = &backend_.Sound();
  services.clock = clock_.get();
  services.notifications = notifications_;
  services.social = social_.get();
  services.transfer = transfer_;
  services.reopen = [this](std::function<void()> change) { pendingReopen_ = std::move(change); };
  scene->SetPhysics(CreatePhysicsWorld());
  // What moves on the fixed step is drawn between steps; a host without a window draws
  // nothing, and its runs stay exactly as they were. A scene opened again gets a new one:
  // the old one's records point into the old scene.
  if (backend_.HasWindow()) {
    smoothing_ = std::make_unique<StepSmoothing>();
    scene->SetStepObserver(smoothing_.get());
  }
  scene->GetInput().screenSize = backend_.ScreenSize();

  context_ = std::make_unique<BuildContext>(*scene, config_);
  try {
    BuildMainScene(*context_);
  } catch (const ConfigError& e) {
    error = e.what();
    return false;
  }
  return true;
}

// The old scene goes first (its components only let go of their instances), then the files
// change, then everything that read them at the launch reads them again.
void GameSession::Reopen() {
  std::function<void()> change = std::move(pendingReopen_);
  pendingReopen_ = nullptr;
  const std::optional<DateTime> clockStart =
      gameClock_ ? std::optional<DateTime>(clock_->Now()) : std::nullopt;
  scripted_.clear();
  context_.reset();
  scene_.reset();
  // A clock that ran with the old scene's time stands still until the new scene runs it.
  if (clockStart) {
    auto still = std::make_unique<GameTimeClock>(*clockStart, [] { return 0.0; });
    gameClock_ = still.get();
    clock_ = std::move(still);
  }
  // What the old game saved is durable before the files change under it.
  deferredSync_->Flush();
  if (change) change();
  // A change of several files that stopped halfway (one of them could not be written) is
  // finished before anything reads them, as at a launch, trying a passing fault again; one
  // that cannot be finished now stops the game rather than let it play on half of it. The
  // next launch finishes it.
  JournalRecovery journal = FinishInterruptedCommit(*fs_, dataFolder_);
  for (int attempt = 1; attempt < kReopenFinishAttempts && journal.state == JournalState::Unreadable;
       ++attempt)
    journal = FinishInterruptedCommit(*fs_, dataFolder_);
  if (journal.state == JournalState::Unreadable) {
    stoppedBecause_ = "the game's files in " + dataFolder_ +
                      " are in the middle of a change that cannot be finished now (" + journal.message +
                      "); start the game again";
    DebugLog::Log("The game stopped: " + stoppedBecause_);
    return;
  }
  prefs_->Load();
  saveFacility_ = std::make_unique<SaveFacility>(*fs_, deferSyncs_ ? deferredSync_.get() : nullptr);
  std::string error;
  // The same game data built a moment ago: a failure here is a fault of the program.
  if (!BuildGame(clockStart, error)) throw std::runtime_error("the game could not be opened again: " + error);
  backend_.SceneReplaced();
  DebugLog::Log("The game was opened again from its files");
  // Its first frame runs the start hooks, which load the record, as after a launch.
  Frame();
}

bool GameSession::Frame() {
  if (!scene_) return false;
  Input& input = scene_->GetInput();
  const HostEvents events = backend_.PollEvents(input);
  if (!scripted_.empty()) {
    const float density = input.pixelsPerPoint;
    input = scripted_.front();
    input.pixelsPerPoint = density;
    scripted_.pop_front();
  }
  input.screenSize = backend_.ScreenSize();
  if (events.pause) Background();
  if (events.resume) scene_->SendApplicationPause(false);
  if (events.quit) windowClosed_ = true;

  backend_.SetBatterySaver(SettingsManager::Instance && SettingsManager::Instance->GetBatterySaver());
  scene_->Frame(backend_.NextFrameDelta(), [this] { backend_.Present(*scene_); });
  if (notifications_) notifications_->Poll(clock_->Now());
  deferredSync_->FlushDue();
  input.backPressed = false;
  if (pendingReopen_) Reopen();
  return !windowClosed_ && scene_ != nullptr;
}

void GameSession::RunSeconds(double seconds) {
  if (!scene_) return;
  const double until = scene_->Time() + seconds;
  while (scene_ && scene_->Time() < until - 1e-9)
    if (!Frame()) return;
}

bool GameSession::ScreenCentre(const std::string& path, Vec2& centre, std::string& error) const {
  if (!scene_) {
    error = "the game has stopped";
    return false;
  }
  const SceneObject* object = scene_->Find(path);
  ScreenRect rect;
  if (!object || !ui::GetScreenRect(*object, scene_->GetInput().screenSize, rect)) {
    error = "no object to touch at " + path;
    return false;
  }
  centre = rect.Center();
  return true;
}

// Queues one press, moveFrames moves, one release and one empty frame: 3 entries for a tap with no
// moves, 11 for a drag with 8. With zero moves the loop is skipped, and so is its division.
void GameSession::QueueGesture(Vec2 from, Vec2 to, int moveFrames) {
  Input in;
  in.touchCount = 1;
  in.touches[0].position = from;
  in.touches[0].phase = TouchPhase::Began;
  scripted_.push_back(in);
  Vec2 last = from;
  for (int i = 1; i <= moveFrames; ++i) {
    // Measured from the start each time, so rounding does not pile up. Going from 100 to 180 in 8
    // moves visits 110, 120 and so on up to 180.
    const Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(moveFrames));
    in.touches[0].position = p;
    in.touches[0].deltaPosition = p - last;
    in.touches[0].phase = TouchPhase::Moved;
    scripted_.push_back(in);
    last = p;
  }
  in.touches[0].position = to;
  in.touches[0].deltaPosition = Vec2(0);
  in.touches[0].phase = TouchPhase::Ended;
  scripted_.push_back(in);
  // The frame after the release has no finger.
  scripted_.push_back(Input{});
}

// True means the target was found and its gesture queued, not that anything reacted to the touch.
bool GameSession::Tap(const std::string& path, std::string& error) {
  Vec2 centre;
  if (!ScreenCentre(path, centre, error)) return false;
  QueueGesture(centre, centre, 0);
  while (!scripted_.empty())
    if (!Frame()) break;
  return true;
}

bool GameSession::Drag(const std::string& fromPath, const std::string& toPath, std::string& error) {
  Vec2 from, to;
  // Both ends are resolved before anything is queued, so a wrong second path leaves no half
  // gesture behind.
  if (!ScreenCentre(fromPath, from, error) || !ScreenCentre(toPath, to, error)) return false;
  QueueGesture(from, to, 8);
  while (!scripted_.empty())
    if (!Frame()) break;
  return true;
}

void GameSession::Swipe(float dx) {
  const Vec2 screen = backend_.ScreenSize();
  // Starting half of dx before the middle centres the stroke: on a screen 1000 wide, a dx of 200
  // runs from 400 to 600, and a negative dx runs the other way.
  const Vec2 from(screen.x * 0.5f - dx * 0.5f, screen.y * 0.5f);
  QueueGesture(from, from + Vec2(dx, 0), 10);
  while (!scripted_.empty())
    if (!Frame()) break;
}

void GameSession::TapAt(float fx, float fy) {
  const Vec2 at = backend_.ScreenSize() * Vec2(fx, fy);
  QueueGesture(at, at, 0);
  while (!scripted_.empty())
    if (!Frame()) break;
}

// A game in the background may be ended without another frame (a phone does so): what it
// saved is made durable now.
void GameSession::Background() {
  if (!scene_) return;
  scene_->SendApplicationPause(true);
  deferredSync_->Flush();
}
void GameSession::Foreground() {
  if (scene_) scene_->SendApplicationPause(false);
}

// Has an effect only with the game clock; a session on the system clock ignores it.
void GameSession::AdvanceClock(double seconds) {
  if (gameClock_) gameClock_->Advance(seconds);
}

void GameSession::Quit() {
  if (quit_ || !scene_) return;
  quit_ = true;
  scene_->SendApplicationQuit();
  deferredSync_->Flush();
  const Vec2 window = backend_.WindowSize();
  const WindowSize size{static_cast<int>(window.x), static_cast<int>(window.y)};
  if (!backend_.HasWindow() || !UsableSide(size.width) || !UsableSide(size.height)) return;
  if (prefs_->GetInt(kWindowWidthKey) != size.width) prefs_->SetInt(kWindowWidthKey, size.width);
  if (prefs_->GetInt(kWindowHeightKey) != size.height) prefs_->SetInt(kWindowHeightKey, size.height);
}

nlohmann::ordered_json GameSession::State() const {
  nlohmann::ordered_json state;
  if (!scene_) return state;
  state["gameTime"] = scene_->Time();
  for (const auto& [key, fn] : context_->state) state[key] = fn(*scene_);
  nlohmann::json prefs = nlohmann::json::object();
  for (const auto& [key, value] : prefs_->All()) {
    if (const int* i = std::get_if<int>(&value))
      prefs[key] = *i;
    else
      prefs[key] = std::get<std::string>(value);
  }
  state["prefs"] = prefs;
  state["sounds"] = backend_.Sound().PlayCounts();
  state["framesShown"] = backend_.Shown().count;
  nlohmann::json pending = nlohmann::json::array();
  if (notifications_)
    for (const auto& n : notifications_->Pending()) {
      const auto name = n.content.userInfo.find("name");
      pending.push_back({{"name", name == n.content.userInfo.end() ? "" : name->second},
                         {"trigger", FormatIsoDateTime(n.trigger)}});
    }
  state["notifications"] = pending;
  state["log"] = DebugLog::Last(100);
  return state;
}

std::string DumpState(const nlohmann::ordered_json& state, int indent) {
  // The library's default handler throws on invalid UTF-8, hence the explicit choice. A negative
  // indent puts everything on one line.
  return state.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace sh
