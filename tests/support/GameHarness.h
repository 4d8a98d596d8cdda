#pragma once
// Runs the real main scene on the headless host with a temporary data folder, a fixed seed
// and a clock that starts at a chosen date-time and advances with game time.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/host/headless/HeadlessBackend.h"
#include "platform/services/DateTime.h"
#include "platform/storage/FileSystem.h"
#include "scene/GameSession.h"

namespace sh::test {

DateTime At(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);

class GameHarness {
 public:
  // `screen` is the size in pixels the headless host reports (a phone held upright by default).
  explicit GameHarness(DateTime now = At(2026, 12, 23), uint64_t seed = 1, Vec2 screen = Vec2(1080, 1920));
  ~GameHarness();

  // Starts the game (creation hooks) and runs one frame (start hooks).
  GameSession& Launch();
  // Starts the game (creation hooks) without running a frame, so a test can listen before
  // the start hooks run; the next Frame() of the session runs them.
  GameSession& Create();
  // Quits the running game (quit hook), then launches again `secondsLater` by the clock.
  GameSession& Relaunch(double secondsLater = 0);
  // Ends the running game without the quit hook, as a crash or a kill would.
  void Kill();
  bool Running() const { return session_ != nullptr; }

  GameSession& Session() { return *session_; }
  Scene& GetScene() { return session_->GetScene(); }
  HeadlessBackend& Backend() { return backend_; }
  DateTime Now() const;

  void Run(double seconds) { session_->RunSeconds(seconds); }
  // Fail the test when the path names nothing touchable.
  void Tap(const std::string& path);
  void Drag(const std::string& from, const std::string& to);
  nlohmann::ordered_json State() const { return session_->State(); }

  const std::string& DataDir() const { return dataDir_; }
  std::string SavePath() const { return dataDir_ + "/LocalFileName"; }
  void WriteFile(const std::string& name, const std::string& content) const;
  // The newest content, as the next launch reads it: a save not yet durable included.
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;

  // Where the clock of the next launch starts (set before Launch to move it).
  DateTime nextLaunchAt;
  // The file system the next launch uses (the real one when null); a fake one holds the
  // data folder at DataDir() and WriteFile/ReadFile do not reach it.
  IFileSystem* fileSystem = nullptr;

 private:
  std::string dataDir_;
  uint64_t seed_;
  HeadlessBackend backend_;
  std::unique_ptr<GameSession> session_;
};

}  // namespace sh::test
