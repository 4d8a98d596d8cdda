// A save file dropped on the game's window, or a code dragged onto it as text, opens the
// import's preview wherever the player is; what is no code is refused with its message and
// changes nothing. Runs under Xvfb with the window smoke test.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "persistence/GameValues.h"
#include "persistence/SaveCode.h"
#include "platform/host/HostBackend.h"
#include "platform/services/TransferService.h"
#include "scene/GameSession.h"

namespace sh {
namespace {

namespace fs = std::filesystem;

// One game session takes four drops in turn, pushed into SDL's queue as real drop events, and the
// outcome is read from the session's state rather than from the screen.
TEST(DropOnWindow, ADroppedSaveFileOrCodeIsPreviewedAndAnythingElseRefused) {
  std::string pattern = (fs::temp_directory_path() / "spoolhaven-drop-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  GameValues values;
  // A half is exact in binary, so the amount can be compared for equality after its trip through
  // JSON and the code.
  values.currentCoins = 4242.5;
  SaveCodeContent content;
  content.exportedAt = "2026-12-23T11:00:00+00:00";
  content.files["LocalFileName"] = values.ToJson().dump();
  const std::string code = save_code::Encode(content);
  // Each stream is a temporary, closed at the end of its statement, so the text is on disk before
  // a drop names the file.
  std::ofstream(dir / "workshop.txt") << code << "\n";
  std::ofstream(dir / "letter.txt") << "Dear diary, today I printed a vase.\n";

  WindowOptions options;
  std::string error;
  const auto backend = CreateWindowBackend(options, error);
  // Only an error that starts with "display:" skips the test; any other failure to create the
  // backend fails it below.
  if (!backend && error.rfind("display:", 0) == 0) GTEST_SKIP() << "no display";
  ASSERT_NE(backend, nullptr) << error;
  const auto transfer = CreateWindowTransferService();
  SessionOptions session;
  session.dataDir = (dir / "data").string();
  session.transfer = transfer.get();
  auto game = GameSession::Create(session, *backend, error);
  ASSERT_NE(game, nullptr) << error;
  ASSERT_TRUE(game->Frame());
  std::string tapError;
  ASSERT_TRUE(game->Tap("Canvas/Windows/DailyReward/Panel/Close", tapError)) << tapError;

  const auto drop = [&](Uint32 type, const std::string& what) {
    SDL_Event event{};
    event.type = type;
    // SDL leaves freeing the dropped string to whoever takes the event, with SDL_free, so it must
    // be SDL's own copy and not the std::string's buffer.
    event.drop.file = SDL_strdup(what.c_str());
    EXPECT_EQ(SDL_PushEvent(&event), 1);
    for (int i = 0; i < 3; ++i) game->Frame();
    return game->State();
  };
  const struct {
    const char* what;
    Uint32 type;
    std::string dropped;
    const char* message;  // null: previewed
  } cases[] = {
      {"a save file", SDL_DROPFILE, (dir / "workshop.txt").string(), nullptr},
      {"a code dragged as text", SDL_DROPTEXT, code, nullptr},
      {"a letter", SDL_DROPFILE, (dir / "letter.txt").string(), save_code::kNotACode},
      {"a folder", SDL_DROPFILE, dir.string(), save_code::kNoCode},
  };
  // The cases share the session, so a preview left open by one would still be there when a later
  // one expects none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto state = drop(c.type, c.dropped);
    const auto& saves = state["savedGames"];
    if (!c.message) {
      EXPECT_EQ(state["windows"]["shown"], "ImportPreview");
      ASSERT_TRUE(saves["preview"].is_object()) << saves.dump();
      EXPECT_EQ(saves["preview"]["money"].get<double>(), 4242.5);
      EXPECT_TRUE(game->Tap("Canvas/Windows/ImportPreview/Panel/Body/Buttons/Cancel", tapError)) << tapError;
      for (int i = 0; i < 3; ++i) game->Frame();
    } else {
      EXPECT_TRUE(saves["preview"].is_null()) << saves.dump();
      EXPECT_NE(saves["message"].get<std::string>().find(c.message), std::string::npos) << saves.dump();
    }
    // The state was taken before Cancel was tapped, so for a code this checks the money while its
    // preview is still open.
    EXPECT_NE(state["money"].get<double>(), 4242.5) << "nothing is imported before the player says so";
  }
  game->Quit();
  // The session holds a plain pointer to the transfer service and keeps its data under the folder,
  // so it goes before both.
  game.reset();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sh
