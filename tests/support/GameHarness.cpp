/*
 * Each harness keeps one temporary folder and one headless backend for all the games it starts, so
 * a launch finds what the last one left in the folder. At most one session exists at a time.
 * nextLaunchAt carries the time from one game to the next: Relaunch and Kill take it from the
 * ending session's clock, and Create starts the new one there.
 */
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/services/Clock.h"
#include "platform/storage/DeferredSync.h"

namespace sh::test {

DateTime At(int year, int month, int day, int hour, int minute, int second) {
  return DateTime::FromCivil({year, month, day, hour, minute, second});
}

GameHarness::GameHarness(DateTime now, uint64_t seed, Vec2 screen)
    : nextLaunchAt(now), seed_(seed), backend_(screen) {
  // mkdtemp replaces the X's inside this string, so it holds the real folder name only after the
  // call.
  std::string pattern = (std::filesystem::temp_directory_path() / "spoolhaven-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dataDir_ = pattern;
}

GameHarness::~GameHarness() {
  // Members are destroyed after this body, so without the reset the folder would be removed under
  // a live game.
  session_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dataDir_, ignored);
}

GameSession& GameHarness::Launch() {
  Create();
  session_->Frame();
  return *session_;
}

GameSession& GameHarness::Create() {
  // Drops a running game without its quit hook and leaves nextLaunchAt alone, so a second Create
  // starts at the same time as the first.
  session_.reset();
  SessionOptions options;
  options.dataDir = dataDir_;
  options.now = nextLaunchAt;
  options.seed = seed_;
  options.fileSystem = fileSystem;
  std::string error;
  session_ = GameSession::Create(options, backend_, error);
  if (!session_) throw std::runtime_error("launch failed: " + error);
  return *session_;
}

DateTime GameHarness::Now() const { return session_ ? session_->Clock().Now() : nextLaunchAt; }

GameSession& GameHarness::Relaunch(double secondsLater) {
  if (session_) {
    session_->Quit();
    // The clock belongs to the session, so it is read before the reset. A game begun at 12:00:00
    // and run for 30 s, then relaunched with 60, starts at 12:01:30.
    nextLaunchAt = session_->Clock().Now() + TimeSpan::FromSeconds(secondsLater);
    session_.reset();
  } else {
    nextLaunchAt = nextLaunchAt + TimeSpan::FromSeconds(secondsLater);
  }
  return Launch();
}

void GameHarness::Kill() {
  if (session_) nextLaunchAt = session_->Clock().Now();
  session_.reset();
}

void GameHarness::Tap(const std::string& path) {
  std::string error;
  EXPECT_TRUE(session_->Tap(path, error)) << error;
}

void GameHarness::Drag(const std::string& from, const std::string& to) {
  std::string error;
  EXPECT_TRUE(session_->Drag(from, to, error)) << error;
}

void GameHarness::WriteFile(const std::string& name, const std::string& content) const {
  std::ofstream(dataDir_ + "/" + name, std::ios::binary) << content;
}

std::string GameHarness::ReadFile(const std::string& name) const {
  return ReadNewest(RealFileSystem(), dataDir_ + "/" + name, 64u << 20).content.value_or("");
}

bool GameHarness::FileExists(const std::string& name) const {
  return std::filesystem::exists(dataDir_ + "/" + name);
}

}  // namespace sh::test
