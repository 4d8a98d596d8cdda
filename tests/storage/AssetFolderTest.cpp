/*
 * Checks how the folder with the game's data is found from the path of the program. The share
 * folder of the install comes first, then the folder named by a marker file beside the program,
 * and either one counts only if it holds game.json. The searches run on a fake file system filled
 * afresh for each case; the last test asks the real system for the program's own path.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/storage/AssetFolder.h"
#include "platform/storage/FakeFileSystem.h"

namespace sh {
namespace {

TEST(AssetFolder, InstalledDataThenTheBuildMarker) {
  struct Case {
    const char* what;
    std::string executable;
    std::map<std::string, std::string> files;
    std::optional<std::string> expected;
  };
  const std::string json = "{}";
  // The marker's text is trimmed and, if relative, taken from the marker's own folder:
  // "../../assets" in /src/build/tests gives /src/assets.
  const Case cases[] = {
      {"installed",
       "/usr/bin/spoolhaven",
       {{"/usr/share/spoolhaven/game.json", json}},
       "/usr/share/spoolhaven"},
      {"relocated prefix",
       "/home/p/games/sh/bin/spoolhaven",
       {{"/home/p/games/sh/share/spoolhaven/game.json", json}},
       "/home/p/games/sh/share/spoolhaven"},
      {"build tree",
       "/src/build/debug/spoolhaven",
       {{"/src/build/debug/spoolhaven-assets", "/src/assets\n"}, {"/src/assets/game.json", json}},
       "/src/assets"},
      {"marker relative to its folder",
       "/src/build/tests/spoolhaven_tests",
       {{"/src/build/tests/spoolhaven-assets", "  ../../assets \n"}, {"/src/assets/game.json", json}},
       "/src/assets"},
      {"an install wins over a marker",
       "/opt/sh/bin/spoolhaven",
       {{"/opt/sh/share/spoolhaven/game.json", json},
        {"/opt/sh/bin/spoolhaven-assets", "/src/assets"},
        {"/src/assets/game.json", json}},
       "/opt/sh/share/spoolhaven"},
      {"share folder without game.json",
       "/usr/bin/spoolhaven",
       {{"/usr/share/spoolhaven/other.json", json}},
       std::nullopt},
      {"marker naming a folder without game.json",
       "/b/spoolhaven",
       {{"/b/spoolhaven-assets", "/gone"}},
       std::nullopt},
      {"empty marker",
       "/b/spoolhaven",
       {{"/b/spoolhaven-assets", "\n"}, {"/b/game.json", json}},
       std::nullopt},
      {"nothing", "/b/spoolhaven", {}, std::nullopt},
      {"unknown program path", "", {{"/share/spoolhaven/game.json", json}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs;
    for (const auto& [path, content] : c.files) fs.SetFile(path, content);
    std::string error;
    EXPECT_EQ(FindAssetFolder(fs, c.executable, error), c.expected) << error;
    // A search that finds nothing must point the user to the option that names the folder by hand.
    if (!c.expected) {
      EXPECT_NE(error.find("--assets"), std::string::npos) << error;
    }
  }
}

// Neither place has a game.json: /b/share/spoolhaven does not exist, and the marker leads to
// /src/assets, which is empty.
TEST(AssetFolder, TheErrorNamesEveryPlaceLookedAt) {
  FakeFileSystem fs;
  fs.SetFile("/b/bin/spoolhaven-assets", "/src/assets");
  std::string error;
  EXPECT_FALSE(FindAssetFolder(fs, "/b/bin/spoolhaven", error));
  EXPECT_NE(error.find("/b/share/spoolhaven/game.json"), std::string::npos) << error;
  EXPECT_NE(error.find("/src/assets/game.json"), std::string::npos) << error;
}

TEST(AssetFolder, ThisProgramKnowsItsOwnPath) {
  const std::string self = ExecutablePath();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self.front(), '/');
  EXPECT_NE(self.find("spoolhaven_tests"), std::string::npos) << self;
}

}  // namespace
}  // namespace sh
