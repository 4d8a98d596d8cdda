// The `spoolhaven` program as a player or a script runs it: options, exit codes, the state file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// An exit code of -1 means the program gave none: the pipe could not be opened or a signal ended
// it. As no test expects -1, a crash cannot pass for an ordinary error.
struct ProgramRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs `program` with `args` (already quoted for the shell; only test-made paths).
ProgramRun RunProgram(const std::string& program, const std::string& args) {
  // The shell joins stderr to stdout, as `popen` reads just the latter; error messages can then be
  // searched in the same text.
  const std::string command = program + " " + args + " 2>&1";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  // Reads until the end of the output before waiting for the exit. Closing early could cut off a
  // program that is still writing.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  // `pclose` returns a wait status, not the exit code itself, so the code has to be taken out of
  // it.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ProgramRun Spoolhaven(const std::string& args) { return RunProgram(SPOOLHAVEN_BINARY, args); }

// Gives each test a new directory under the system's temporary one and removes it with all its
// contents afterwards. Saves and preferences of one test therefore cannot reach another, while
// runs within a test can share them through the same path.
class CommandLine : public ::testing::Test {
 protected:
  CommandLine() {
    std::string pattern = (fs::temp_directory_path() / "spoolhaven-cli-XXXXXX").string();
    // `mkdtemp` replaces the six X's in place, so it needs a string it may write to, not the
    // path's own constant text.
    dir_ = mkdtemp(pattern.data());
  }
  ~CommandLine() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a program is started to read it.
  void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }
  // A file that cannot be opened gives an empty string; the test then fails where it parses or
  // compares the text.
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(CommandLine, TenHeadlessMinutesWriteTheStateWithEveryKey) {
  // The start time is fixed, so the calendar day does not vary from one test run to the next.
  const ProgramRun run = Spoolhaven("--headless --seconds 600 --now 2026-12-23T12:00:00 --data-dir " +
                                    Path("data") + " --state-out " + Path("s.json"));
  // Stops here on failure and prints the program's output, since the state file read below may not
  // exist.
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto state = nlohmann::json::parse(Read("s.json"));
  for (const char* key : {"gameTime", "money", "gems", "moneyText", "gemsText", "playerLevel", "mergeLevel",
                          "mergeObjects", "upgrades", "printers", "boost", "windows", "prefs",
                          "notifications", "goldenPrinter", "dailyReward", "sounds", "saves", "log"})
    EXPECT_TRUE(state.contains(key)) << key;
  // Game time is compared with a small tolerance, not for exact equality.
  EXPECT_NEAR(state["gameTime"].get<double>(), 600.0, 0.05);
  EXPECT_GT(state["money"].get<double>(), 0.0) << "ten minutes of printing sell something";
  EXPECT_GT(state["saves"].get<int>(), 0);
  // The quit hook ran before the state was taken: the time of leaving is stored.
  EXPECT_TRUE(state["prefs"].contains("LastTimeOnline"));
  EXPECT_TRUE(fs::exists(Path("data/LocalFileName")));
}

TEST_F(CommandLine, AScriptRunsItsCommandsAndPrintsStateLines) {
  // The two `state` commands stand on either side of a clock jump, a trip to the background and a
  // swipe, so the second one shows that the script got through all of them.
  Write("ok.txt", "# a comment\nwait 2\nstate\nclock +60\nbackground\nforeground\nswipe -120\nstate\nquit\n");
  const ProgramRun run = Spoolhaven("--headless --data-dir " + Path("data") + " --script " + Path("ok.txt"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::istringstream lines(run.output);
  int states = 0;
  // Other output may be mixed in, so just lines that begin with a brace are taken as states. Each
  // must parse by itself, which means one state fills exactly one line.
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.front() == '{') {
      ++states;
      EXPECT_TRUE(nlohmann::json::parse(line).contains("money"));
    }
  EXPECT_EQ(states, 2);
}

// Code 2 covers scripts and options that cannot be understood, and code 3 a well-formed command
// whose target is not found when it runs. The message must name the culprit too:
// "bad-command.txt:2" points to the script's second line, where `jump` stands.
TEST_F(CommandLine, MistakesGetAClearMessageAndTheirExitCode) {
  Write("bad-path.txt", "wait 1\ntap Canvas/No/Such/Button\nstate\n");
  Write("bad-command.txt", "wait 1\njump 3\n");
  Write("bad-number.txt", "wait soon\n");
  struct Case {
    std::string args;
    int exitCode;
    std::string says;
  };
  const Case cases[] = {
      {"--headless --script " + Path("bad-path.txt"), 3, "Canvas/No/Such/Button"},
      {"--headless --script " + Path("bad-command.txt"), 2, "bad-command.txt:2: unknown command 'jump'"},
      {"--headless --script " + Path("bad-number.txt"), 2, "'soon' is not a number"},
      {"--headless --script " + Path("missing.txt"), 2, "cannot read"},
      // A script that cannot be read whole never runs cut short.
      {"--headless --script " + dir_.string(), 2, "cannot read"},
      {"--headless --now yesterday", 2, "--now: expected YYYY-MM-DDTHH:MM:SS"},
      {"--headless --no-such-option", 2, "Usage"},
      {"--headless --seconds -5", 2, "--seconds"},
      {"--headless --quality ultra", 2, "--quality"},
      {"--headless --max-fps 1000", 2, "--max-fps"},
  };
  // The checks in the loop do not stop the test, so one wrong case leaves the rest to run; the
  // trace adds the arguments to a failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ProgramRun run = Spoolhaven(c.args + " --data-dir " + Path("data"));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

TEST_F(CommandLine, AQualityGivenOnceIsRemembered) {
  // The leading space lets the same text follow another option or stand alone. Both runs name the
  // same data directory, which is the one thing that can carry the choice from the first to the
  // second.
  const std::string data = " --headless --seconds 0 --data-dir " + Path("data");
  ASSERT_EQ(Spoolhaven("--quality low" + data).exitCode, 0);
  ASSERT_EQ(Spoolhaven(data).exitCode, 0);
  // Parsing without exceptions turns bad or absent text into a value that is no object, so the
  // next check fails and shows the file's contents.
  const auto prefs = nlohmann::json::parse(Read("data/preferences.json"), nullptr, false);
  ASSERT_TRUE(prefs.is_object()) << Read("data/preferences.json");
  EXPECT_EQ(prefs["strings"].value("renderQuality", ""), "low") << "a run without the option keeps it";
}

TEST_F(CommandLine, BadAssetsStopTheStartNamingTheField) {
  // A copy of the assets with one wrong value.
  fs::copy(SPOOLHAVEN_ASSET_DIR, Path("assets"), fs::copy_options::recursive);
  // The ordered form keeps the keys in the order of the file, so the rewritten copy changes the
  // one value and not the arrangement.
  auto game = nlohmann::ordered_json::parse(Read("assets/game.json"));
  game["catalogue"][2]["price"] = "expensive";
  Write("assets/game.json", game.dump(2));
  const ProgramRun run =
      Spoolhaven("--headless --seconds 1 --data-dir " + Path("data") + " --assets " + Path("assets"));
  // Code 1 is for a start that fails on its data, apart from the 2 for a wrong command line. The
  // index in the message counts from 0, as in the line that spoiled the price.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("catalogue[2].price: expected a number"), std::string::npos) << run.output;
}

// The program as a package lays it out, moved to a prefix of its own: it finds its data at
// ../share/spoolhaven beside itself, says where it looked when that is missing, and an
// explicit --assets still wins over what it would find.
TEST_F(CommandLine, AMovedInstallFindsItsDataBesideItselfAndAssetsStillWins) {
  fs::create_directories(Path("prefix/bin"));
  const std::string program = Path("prefix/bin/spoolhaven");
  fs::copy_file(SPOOLHAVEN_BINARY, program);
  const std::string args = "--headless --seconds 2 --data-dir " + Path("data");

  // First run: the prefix holds just the program, so the start must fail, naming both the file it
  // looked for and the option that would help.
  ProgramRun run = RunProgram(program, args);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find(Path("prefix/share/spoolhaven/game.json")), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("--assets"), std::string::npos) << run.output;

  // The parent must exist first, as `fs::copy` creates just the last directory of its target.
  fs::create_directories(Path("prefix/share"));
  fs::copy(SPOOLHAVEN_ASSET_DIR, Path("prefix/share/spoolhaven"), fs::copy_options::recursive);
  // Second run: the same program and arguments now succeed, with the data placed beside the
  // program as the one difference that matters.
  run = RunProgram(program, args + " --state-out " + Path("s.json"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NEAR(nlohmann::json::parse(Read("s.json"))["gameTime"].get<double>(), 2.0, 0.05);

  // Third run: the installed data is still good, so an error about `catalogue[0].price` can come
  // just from the spoiled copy. That is how the test tells that `--assets` was obeyed; with two
  // good copies, both choices would look alike.
  fs::copy(SPOOLHAVEN_ASSET_DIR, Path("mine"), fs::copy_options::recursive);
  auto game = nlohmann::ordered_json::parse(Read("mine/game.json"));
  game["catalogue"][0]["price"] = "free";
  Write("mine/game.json", game.dump(2));
  run = RunProgram(program, args + " --assets " + Path("mine"));
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("catalogue[0].price"), std::string::npos) << run.output;
}

}  // namespace
