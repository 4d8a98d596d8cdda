// `spoolhaven --export FILE` and `--import FILE [--yes]` as a player types them: the workshop
// travels to another data folder to the cent, and nothing changes for a refused code, an
// unreadable path or a "no".
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "persistence/GameValues.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/FileSystem.h"

namespace {

namespace fs = std::filesystem;

// An exitCode of -1 means the shell could not be started or did not exit normally; no test expects
// that value, so such a run fails its check.
struct CommandRun {
  int exitCode = -1;
  std::string output;
};

// Runs the real program through the shell, with standard error folded into the output. The input
// is printf's format string, so a backslash followed by n arrives as a newline, a percent sign
// would be taken as a conversion, and empty input means end of input at once. The arguments are
// pasted in unquoted, so paths must hold no spaces or shell characters.
CommandRun SpoolhavenCommand(const std::string& args, const std::string& input = "") {
  const std::string command = "printf '" + input + "' | " SPOOLHAVEN_BINARY " " + args + " 2>&1";
  CommandRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  // Read to the end before pclose, so a long output cannot leave the program blocked on a full
  // pipe.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  // A pipeline's status is that of its last command, so this is the program's own code and not
  // printf's.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class SaveCommands : public ::testing::Test {
 protected:
  SaveCommands() {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable string; each test
    // gets a folder of its own.
    std::string pattern = (fs::temp_directory_path() / "spoolhaven-saves-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    fs::create_directories(dir_ / "home");
    sh::GameValues values;
    // An amount with cents shows up any rounding on the way.
    values.upgradesLevels = {"Printing Speed:5", "Number Of Printers:2"};
    values.currentCoins = 4321.09;
    values.currentGems = 3;
    Write("home/LocalFileName", values.ToJson().dump());
    // One preference of each kind: GoldenPrinterStarted must travel with the workshop, WindowWidth
    // must stay behind.
    Write("home/preferences.json", R"({"ints":{"WindowWidth":800},"strings":{"GoldenPrinterStarted":"true"}})");
  }
  ~SaveCommands() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // next command starts.
  void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }
  // A file that cannot be opened reads as an empty string.
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Launches the game for zero seconds on the folder and parses the state it writes, so the tests
  // see what a launch loads and not just the stored files. EXPECT is used because ASSERT needs a
  // function that returns void.
  nlohmann::json StateOf(const std::string& data) {
    const CommandRun run = SpoolhavenCommand("--headless --seconds 0 --data-dir " + Path(data) + " --state-out " + Path("s.json"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return nlohmann::json::parse(Read("s.json"));
  }

  fs::path dir_;
};

TEST_F(SaveCommands, AWorkshopTravelsToAnotherFolderToTheCent) {
  CommandRun run = SpoolhavenCommand("--export " + Path("code.txt") + " --data-dir " + Path("home"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Searching backwards from position 0 can only match at the very start.
  ASSERT_EQ(Read("code.txt").rfind("spoolhaven-save-1:", 0), 0u);

  run = SpoolhavenCommand("--import " + Path("code.txt") + " --yes --data-dir " + Path("away"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("4321.09"), std::string::npos) << "the preview shows the money: " << run.output;
  const auto state = StateOf("away");
  EXPECT_EQ(state["money"].get<double>(), 4321.09);
  EXPECT_EQ(state["gems"].get<int>(), 3);
  EXPECT_EQ(state["prefs"]["GoldenPrinterStarted"], "true");
  EXPECT_FALSE(state["prefs"].contains("WindowWidth")) << "the window's size is the device's own";

  // Standard output and input serve too, and an import over a game keeps that game aside.
  run = SpoolhavenCommand("--export - --data-dir " + Path("away"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The export's captured output is fed in as the input; home already holds a game, which is what
  // makes a backup due.
  run = SpoolhavenCommand("--import - --yes --data-dir " + Path("home"), run.output);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::exists(Path("home/backups/before-import.txt")));
}

TEST_F(SaveCommands, NothingChangesForARefusedCodeAPathThatIsNoFileOrANo) {
  ASSERT_EQ(SpoolhavenCommand("--export " + Path("code.txt") + " --data-dir " + Path("home")).exitCode, 0);
  std::string changed = Read("code.txt");
  // The prefix takes 18 characters, so index 40 falls in the code's body. An 'a' becomes 'b' and
  // anything else becomes 'a', so the character is sure to differ.
  changed[40] = changed[40] == 'a' ? 'b' : 'a';
  Write("changed.txt", changed);
  Write("letter.txt", "Dear diary, today I printed a vase.");
  const std::string record = Read("home/LocalFileName");
  // The first four cases pass --yes, so the refusal must come from the file itself; the last two
  // leave it out, so the answer on standard input decides.
  const struct {
    const char* what;
    std::string args;
    std::string input;
    const char* says;
  } cases[] = {
      {"a code with one character changed", "--import " + Path("changed.txt") + " --yes", "", "damaged"},
      {"a letter", "--import " + Path("letter.txt") + " --yes", "", "not a Spoolhaven save code"},
      {"a device", "--import /dev/zero --yes", "", "not a regular file"},
      {"no such file", "--import " + Path("nothing.txt") + " --yes", "", "nothing.txt"},
      {"the player says no", "--import " + Path("code.txt"), "n\\n", "Nothing was changed"},
      {"no answer at all", "--import " + Path("code.txt"), "", "Nothing was changed"},
  };
  // The cases share one folder, so the record and the absence of backups are checked after each,
  // naming the first case that touched anything.
  for (const auto& c : cases) {
    const CommandRun run = SpoolhavenCommand(c.args + " --data-dir " + Path("home"), c.input);
    EXPECT_EQ(run.exitCode, 4) << c.what << ": " << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.what << ": " << run.output;
    EXPECT_EQ(Read("home/LocalFileName"), record) << c.what;
    EXPECT_FALSE(fs::exists(Path("home/backups"))) << c.what;
  }
  EXPECT_EQ(SpoolhavenCommand("--export " + Path("x.txt") + " --data-dir " + Path("empty")).exitCode, 1)
      << "a folder without a game has nothing to export";
  EXPECT_EQ(SpoolhavenCommand("--export a --import b").exitCode, 2);
}

TEST_F(SaveCommands, AGameOpenOnTheFolderIsNeitherReplacedNorReadHalfway) {
  ASSERT_EQ(SpoolhavenCommand("--export " + Path("code.txt") + " --data-dir " + Path("home")).exitCode, 0);
  const std::string record = Read("home/LocalFileName");
  {
    // The folder held as a running game holds it.
    const sh::DataFolderLock game(sh::RealFileSystem(), Path("home"));
    // The lock must really be held here, or the refusals below would prove nothing. It is released
    // at the end of this block.
    ASSERT_EQ(game.GetState(), sh::DataFolderLock::State::Held);
    for (const std::string& args : {"--import " + Path("code.txt") + " --yes", "--export " + Path("again.txt")}) {
      const CommandRun run = SpoolhavenCommand(args + " --data-dir " + Path("home"));
      EXPECT_EQ(run.exitCode, 1) << args << ": " << run.output;
      EXPECT_NE(run.output.find("Spoolhaven is already open"), std::string::npos) << run.output;
    }
    EXPECT_EQ(Read("home/LocalFileName"), record);
    EXPECT_FALSE(fs::exists(Path("home/backups")));
    // A refused export must not leave even an empty file behind.
    EXPECT_FALSE(fs::exists(Path("again.txt")));
  }
  // The same import now succeeds, which shows that the lock was the only obstacle.
  EXPECT_EQ(SpoolhavenCommand("--import " + Path("code.txt") + " --yes --data-dir " + Path("home")).exitCode, 0)
      << "once the game has closed";
}

}  // namespace
