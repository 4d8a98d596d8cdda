// How the game's window behaves towards the desktop: its title, a floor on its size, the size
// it had when it was closed coming back at the next start, and closing it quitting the game
// properly. Runs under Xvfb with the window smoke test.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/host/HostBackend.h"
#include "scene/GameSession.h"

namespace sh {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so each one starts with its own empty folder and
// no size remembered by another test carries over.
class WindowManners : public ::testing::Test {
 protected:
  WindowManners() {
    std::string pattern = (fs::temp_directory_path() / "spoolhaven-window-XXXXXX").string();
    // mkdtemp overwrites the six X's in place and creates the folder, which is why the pattern has
    // to be a writable string.
    dir_ = mkdtemp(pattern.data());
  }
  ~WindowManners() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  nlohmann::json Prefs() const {
    std::ifstream in(Path("data/preferences.json"));
    std::ostringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
  }
  // Runs the game for a moment in a window and returns the size of its screenshot.
  WindowSize RunGame(const std::string& sizeArgs) const {
    const std::string shot = Path("shot.png");
    // With the old picture gone, a run that writes none leaves the header zeroed and yields 0 x 0,
    // not the size of the run before.
    fs::remove(shot);
    const std::string command = std::string(SPOOLHAVEN_BINARY) + " --seconds 0.2 --data-dir " + Path("data") +
                                " --screenshot " + shot + " " + sizeArgs + " 2>&1";
    const int status = std::system(command.c_str());
    // An ASSERT needs a function returning void, so a failed run is recorded here and the function
    // still goes on to return a size.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    // A PNG's size sits big-endian in its header chunk, bytes 16 to 23.
    std::ifstream png(shot, std::ios::binary);
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    const auto at = [&](int i) {
      // Bytes 0, 0, 1, 144 give 1 << 8 | 144 = 400.
      return header[i] << 24 | header[i + 1] << 16 | header[i + 2] << 8 | header[i + 3];
    };
    return {at(16), at(20)};
  }

  fs::path dir_;
};

TEST_F(WindowManners, ClosingKeepsTheSizeAndQuitsTheGameProperly) {
  WindowOptions options;
  options.width = 400;
  options.height = 700;
  std::string error;
  const auto backend = CreateWindowBackend(options, error);
  // Only an error starting with "display:" skips; any other failure to open the window fails at
  // the next line.
  if (!backend && error.rfind("display:", 0) == 0) GTEST_SKIP() << "no display";
  ASSERT_NE(backend, nullptr) << error;
  SessionOptions session;
  session.dataDir = Path("data");
  auto game = GameSession::Create(session, *backend, error);
  ASSERT_NE(game, nullptr) << error;

  // The window is reached through the GL context that is current on this thread.
  SDL_Window* const window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Spoolhaven");
  int minWidth = 0, minHeight = 0;
  SDL_GetWindowMinimumSize(window, &minWidth, &minHeight);
  EXPECT_EQ(minWidth, options.minWidth);
  EXPECT_EQ(minHeight, options.minHeight);

  // The player drags the window larger, then closes it.
  EXPECT_TRUE(game->Frame());
  SDL_SetWindowSize(window, 460, 760);
  // The resize may reach the game as events in later polls, so a few frames pass before the close
  // is pushed.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(game->Frame());
  SDL_Event close{};
  close.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  EXPECT_FALSE(game->Frame());
  game->Quit();

  const nlohmann::json prefs = Prefs();
  EXPECT_TRUE(prefs["strings"].contains("LastTimeOnline")) << prefs.dump();
  // A missing key reads as 0, so it fails the comparison and prints the store.
  EXPECT_EQ(prefs["ints"].value("WindowWidth", 0), 460) << prefs.dump();
  EXPECT_EQ(prefs["ints"].value("WindowHeight", 0), 760) << prefs.dump();
  const auto remembered = GameSession::RememberedWindowSize(Path("data"));
  ASSERT_TRUE(remembered);
  EXPECT_EQ(remembered->width, 460);
  EXPECT_EQ(remembered->height, 760);
}

TEST_F(WindowManners, TheGameOpensAtTheSizeItClosedAtUnlessTheCommandLineSaysOtherwise) {
  // The game runs as a child process here, so a missing display has to be noticed before it
  // starts.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const WindowSize first = RunGame("--width 400 --height 640");
  EXPECT_EQ(first.width, 400);
  EXPECT_EQ(first.height, 640);
  const WindowSize again = RunGame("");
  EXPECT_EQ(again.width, 400);
  EXPECT_EQ(again.height, 640);
  // Only the width is given: the height still comes from the store, 640, and the new width
  // replaces 400 there.
  const WindowSize wider = RunGame("--width 360");
  EXPECT_EQ(wider.width, 360);
  EXPECT_EQ(wider.height, 640);
  EXPECT_EQ(Prefs()["ints"].value("WindowWidth", 0), 360);
}

TEST_F(WindowManners, NoRememberedSizeFromAMissingOrUnusableStore) {
  // At this point the data folder itself does not exist yet.
  EXPECT_FALSE(GameSession::RememberedWindowSize(Path("data")));
  fs::create_directories(Path("data"));
  // In turn: unparsable text, a missing height, a height far out of range, and a width stored as a
  // string.
  const char* const files[] = {
      "not json",
      R"({"ints":{"WindowWidth":500}})",
      R"({"ints":{"WindowWidth":500,"WindowHeight":90000}})",
      R"({"ints":{"WindowWidth":"500","WindowHeight":800}})",
  };
  for (const char* text : files) {
    SCOPED_TRACE(text);
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read; opening it also truncates the previous case.
    std::ofstream(Path("data/preferences.json")) << text;
    EXPECT_FALSE(GameSession::RememberedWindowSize(Path("data")));
    // The one entry is preferences.json; a backup or an extra file would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("data")), fs::directory_iterator()), 1)
        << "only reading: nothing is set aside or written";
  }
}

}  // namespace
}  // namespace sh
