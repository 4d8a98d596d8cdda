// spoolhaven: the command line. Chooses a host, runs the game, writes what was asked for.
// Exit codes: 0 done, 1 the game could not start (bad assets, no window, unusable data
// folder), 2 a command-line mistake, 3 a script named a path that matches nothing, 4 an
// import refused (a damaged or foreign code, or the player said no).
#include <CLI/CLI.hpp>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/FrameStats.h"
#include "app/SaveCommands.h"
#include "app/Script.h"
#include "core/NiceCurrencyFormat.h"
#include "platform/engine/DebugLog.h"
#include "platform/host/headless/HeadlessBackend.h"
#include "platform/render/RenderQuality.h"
#include "platform/services/Clock.h"
#include "platform/services/TransferService.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PreferenceStore.h"
#include "scene/GameSession.h"
#include "tools/BalanceSimulator.h"

namespace {

// An empty optional means the option was not given, which the code below treats differently from
// any value. The plain fields hold the default used in that case.
struct Options {
  bool headless = false;
  std::optional<double> seconds;
  std::optional<std::string> dataDir;
  std::optional<std::string> assets;
  std::optional<std::string> now;
  uint64_t seed = 1;
  std::optional<std::string> script;
  std::optional<std::string> stateOut;
  std::optional<std::string> screenshot;
  bool verbose = false;
  int width = 540;
  int height = 960;
  std::optional<double> balanceHours;
  std::string policy = "cheapest";
  std::optional<std::string> report;
  bool noRewards = false;
  bool rebuild = false;
  std::optional<std::string> quality;
  int maxFps = 0;
  std::optional<std::string> exportTo;
  std::optional<std::string> importFrom;
  bool yes = false;
};

// 16 shifted left by 20 bits is 16,777,216 bytes, or 16 MiB.
constexpr size_t kMaxScriptBytes = 16u << 20;

// The preference that holds the drawing quality the player chose ("low" ... "auto").
constexpr const char* kRenderQualityKey = "renderQuality";

// A script is read whole or not at all: one that fails halfway must not run cut short.
std::optional<std::string> ReadText(const std::string& path, std::string& error) {
  // The message is copied whether or not the read succeeded, so judge success by the returned
  // optional and not by `error`.
  sh::FileRead read = sh::ReadRetrying(sh::RealFileSystem(), path, kMaxScriptBytes);
  error = read.message;
  return std::move(read.content);
}

// Binary mode keeps "\n" as one byte on every platform. If the file cannot be opened, the stream
// is already in a failed state, the output does nothing and the result is false.
bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Breaks a message into lines of about `width` characters at its spaces, for a message box
// that does not wrap by itself.
std::string Wrapped(const std::string& text, size_t width = 56) {
  std::string out, line;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    // The 1 is the joining space. With a width of 56, a line of 50 characters still takes a word
    // of 5 (50 + 1 + 5 = 56), while a word of 6 starts a new line. A word longer than the width is
    // not cut; it gets a line to itself.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return out + line;
}

// Returns the exit code for a command-line mistake, so main can report and leave in one return
// statement.
int UsageError(const CLI::App& app, const std::string& message) {
  std::fprintf(stderr, "spoolhaven: %s\n\n%s", message.c_str(), app.help().c_str());
  return 2;
}

}  // namespace

// Works in stages, and each may end the program: parse the options, run --balance or a save-code
// command without creating a session or host, read and parse the script, open the host, create the
// game, then run the script and any remaining time. Command-line mistakes are thus found before a
// window opens. The closing stage quits the game first and writes the requested files afterwards.
int main(int argc, char** argv) {
  const auto frameStats = sh::FrameStats::FromEnvironment();
  // Numbers shown to the player follow the culture, so its decimal separator is taken here;
  // LC_NUMERIC itself stays "C", because the save file, the state file, game.json and the
  // command line are read and written in the invariant form whatever the culture.
  std::setlocale(LC_ALL, "");
  // Must come before LC_NUMERIC is set back to "C"; after that, localeconv would report "." for
  // any culture.
  if (const std::lconv* culture = std::localeconv(); culture && culture->decimal_point)
    sh::DecimalText::SetCultureDecimalPoint(culture->decimal_point);
  std::setlocale(LC_NUMERIC, "C");

  CLI::App app{"Spoolhaven: an idle game about a workshop of 3D printers", "spoolhaven"};
  // The options below are bound to these fields by reference and filled in by app.parse. A failed
  // check there raises a ParseError, so it ends in UsageError with code 2.
  Options o;
  app.add_flag("--headless", o.headless, "Run without a window, as fast as the CPU allows");
  app.add_option("--seconds", o.seconds, "Stop after S seconds of game time (headless default 60)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--data-dir", o.dataDir, "Folder for the save file and preferences");
  app.add_option(
      "--assets", o.assets,
      "Folder holding game.json (default: the game's own, ../share/spoolhaven beside the program)");
  app.add_option("--now", o.now, "Start the clock at this local time, YYYY-MM-DDTHH:MM:SS");
  app.add_option("--seed", o.seed, "Seed of the random numbers");
  app.add_option("--script", o.script, "Run the commands in FILE (see docs/scripting.md)");
  app.add_option("--state-out", o.stateOut, "Write the final state as JSON to FILE");
  app.add_option("--screenshot", o.screenshot, "Write the last frame as PNG to FILE (window host)");
  app.add_option("--width", o.width, "Window width in pixels (default: as last closed, else 540)")
      ->check(CLI::Range(120, 8192));
  app.add_option("--height", o.height, "Window height in pixels (default: as last closed, else 960)")
      ->check(CLI::Range(120, 8192));
  app.add_option("--quality", o.quality,
                 "Drawing quality: low, medium, high or auto (fitted to the device); remembered")
      ->check(CLI::IsMember({"low", "medium", "high", "auto"}));
  // The range starts at 4, so the default 0 cannot be typed and can stand for "not given".
  app.add_option("--max-fps", o.maxFps,
                 "Frames a second at most (default: the display's refresh rate; above it only where "
                 "the display has no vertical sync, as under Xvfb)")
      ->check(CLI::Range(4, 500));
  app.add_flag("--verbose", o.verbose, "Echo the debug log to stderr");
  app.add_option("--balance", o.balanceHours,
                 "Simulate HOURS of play with a purchase policy and report (docs/balance.md)")
      ->check(CLI::PositiveNumber);
  app.add_option("--policy", o.policy,
                 "Player of --balance: cheapest, payback, or twice-daily (ten minutes twice a day)")
      ->check(CLI::IsMember({"cheapest", "payback", "twice-daily"}));
  app.add_flag("--no-rewards", o.noRewards,
               "--balance with the upgrades alone: no golden prizes, daily rewards or merges");
  app.add_flag("--rebuild", o.rebuild,
               "--balance plays the long game too: new workshops when they pay best, and perks");
  app.add_option("--report", o.report,
                 "Write the --balance report (Markdown, with SVG plots beside it) to FILE");
  app.add_option(
      "--export", o.exportTo,
      "Write the whole game of the data folder as a save code to FILE (- for standard output), then stop");
  app.add_option(
      "--import", o.importFrom,
      "Show the game in the save code or file FILE (- for standard input) beside the current one and, "
      "once confirmed, replace the current game with it (kept in backups/before-import.txt), then stop");
  app.add_flag("--yes", o.yes, "Import without asking");
  try {
    // CallForHelp derives from ParseError, so its handler has to come first; otherwise --help
    // would print as a mistake and return 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    return UsageError(app, e.what());
  }

  sh::DebugLog::SetVerbose(o.verbose);
  // Comes before the other modes, so --export, --import and --script have no effect when given
  // together with --balance.
  if (o.balanceHours) {
    sh::balance::BalanceCommand balance;
    balance.options.hours = *o.balanceHours;
    // The option's check admits three names, so the last branch means "cheapest". A policy added
    // to that check but not here would silently run as cheapest.
    balance.options.policy = o.policy == "payback"       ? sh::balance::Policy::kPayback
                             : o.policy == "twice-daily" ? sh::balance::Policy::kTwiceDaily
                                                         : sh::balance::Policy::kCheapest;
    balance.options.rewards = !o.noRewards;
    balance.options.rebuild = o.rebuild;
    balance.dataDir = o.dataDir;
    balance.reportPath = o.report;
    balance.assetDir = o.assets.value_or("");
    balance.options.seed = o.seed;
    return sh::balance::RunBalanceCommand(balance);
  }
  if (o.exportTo || o.importFrom) {
    if (o.exportTo && o.importFrom) return UsageError(app, "--export and --import cannot be given together");
    sh::SaveCommand command;
    command.dataFolder = sh::ResolveDataFolder(o.dataDir);
    command.yes = o.yes;
    // The system time is the fallback; a valid --now replaces it just below.
    command.now = sh::SystemClock().Now();
    if (o.now) {
      const auto now = sh::ParseIsoDateTime(*o.now);
      if (!now) return UsageError(app, "--now: expected YYYY-MM-DDTHH:MM:SS, got '" + *o.now + "'");
      command.now = *now;
    }
    // Exactly one of the two is set here: the outer condition rules out neither, and the usage
    // error above rules out both.
    command.file = o.exportTo ? *o.exportTo : *o.importFrom;
    return o.exportTo ? sh::RunExport(command, stdout, stderr)
                      : sh::RunImport(command, stdin, stdout, stderr);
  }
  sh::SessionOptions session;
  session.dataDir = o.dataDir;
  session.seed = o.seed;
  if (o.assets) session.assetDir = *o.assets;
  session.desktopNotifications = !o.headless;
  if (o.now) {
    // An unreadable date gives an empty optional, which would look the same as no --now at all, so
    // it is refused here rather than passed on.
    session.now = sh::ParseIsoDateTime(*o.now);
    if (!session.now) return UsageError(app, "--now: expected YYYY-MM-DDTHH:MM:SS, got '" + *o.now + "'");
  }
  std::vector<sh::ScriptCommand> commands;
  // Read and parsed before any window or game exists, so a typo in the script costs nothing but
  // exit code 2. ParseScript's message already carries the file name and line number.
  if (o.script) {
    std::string readError;
    const auto text = ReadText(*o.script, readError);
    if (!text) return UsageError(app, "--script: cannot read " + *o.script + " (" + readError + ")");
    std::string error;
    auto parsed = sh::ParseScript(*text, *o.script, error);
    if (!parsed) return UsageError(app, error);
    commands = std::move(*parsed);
  }

  // Both are declared before `game`, so they are destroyed after it. The game is created with a
  // reference to the backend, and the session options hold a plain pointer to the transfer
  // service; keep this order.
  std::unique_ptr<sh::IHostBackend> backend;
  std::unique_ptr<sh::ITransferService> transfer;
  if (o.headless) {
    backend = std::make_unique<sh::HeadlessBackend>();
  } else {
    std::string error;
    sh::WindowOptions window;
    window.width = o.width;
    window.height = o.height;
    // The window opens as large as it was last closed; a size on the command line wins.
    if (const auto remembered = sh::GameSession::RememberedWindowSize(o.dataDir)) {
      // app.count tells a typed value from the default, so an explicit --width 540 still beats the
      // remembered one. Each side is decided separately: --width 800 with a remembered 600 x 1000
      // opens at 800 x 1000.
      if (app.count("--width") == 0) window.width = remembered->width;
      if (app.count("--height") == 0) window.height = remembered->height;
    }
    // Dereferenced without a test because the option's check admits only the four listed names;
    // ParseQualityLevel must go on accepting each of them.
    if (o.quality) window.quality = *sh::ParseQualityLevel(*o.quality);
    window.maxFps = o.maxFps;
    window.programCacheFolder = sh::ResolveDataFolder(o.dataDir) + "/program-cache";
    backend = sh::CreateWindowBackend(window, error);
    if (!backend) {
      std::fprintf(stderr, "spoolhaven: no window: %s (try --headless)\n", error.c_str());
      return 1;
    }
#if SPOOLHAVEN_HAS_WINDOW
    transfer = sh::CreateWindowTransferService();
    session.transfer = transfer.get();
#endif
  }

  std::string error;
  auto game = sh::GameSession::Create(session, *backend, error);
  if (!game) {
    std::fprintf(stderr, "spoolhaven: %s\n", error.c_str());
    // rfind with position 0 tests whether the message starts with kAlreadyOpen. Other failures to
    // create the game go to stderr alone.
    if (error.rfind(sh::GameSession::kAlreadyOpen, 0) == 0) backend->ShowStartupProblem(Wrapped(error));
    return 1;
  }

  // A level given on the command line is remembered; without one, the remembered one holds.
  if (o.quality)
    game->Prefs().SetString(kRenderQualityKey, *o.quality);
  else if (const auto level = sh::ParseQualityLevel(game->Prefs().GetString(kRenderQualityKey, "auto")))
    if (*level != sh::QualityLevel::Auto) backend->SetRenderQuality(*level);

  // The first failure decides the code: the later steps set 1 only while it is still 0, so the 3
  // of a bad path survives a failed write.
  int exitCode = 0;
  // One frame runs before the script and the time limit are looked at, so even --seconds 0 or a
  // script that starts with quit gets a frame.
  bool open = game->Frame();
  if (frameStats) frameStats->PassDone(backend->Shown());
  // Without --script the list is empty and the outcome is Finished, unless the game has already
  // stopped. Quit and BadPath both skip the timed part below.
  const sh::ScriptOutcome outcome = sh::RunScript(*game, commands, error);
  if (outcome == sh::ScriptOutcome::BadPath) {
    std::fprintf(stderr, "spoolhaven: %s\n", error.c_str());
    exitCode = 3;
  }
  if (outcome == sh::ScriptOutcome::Finished) {
    // Headless runs end at --seconds (60 without a script); a window stays until closed.
    const std::optional<double> limit = o.seconds                 ? o.seconds
                                        : o.headless && !o.script ? std::optional<double>(60.0)
                                                                  : std::nullopt;
    // Frames are stepped one by one here, rather than through RunSeconds, so that each can be
    // counted.
    if (limit && frameStats) {
      // The small margin absorbs rounding in the summed frame times: ten steps of 0.1 add up to
      // 0.9999999999999999, and without it a limit of 1 would run an extra frame.
      while (open && game->Running() && game->GetScene().Time() < *limit - 1e-9) {
        open = game->Frame();
        frameStats->PassDone(backend->Shown());
      }
    } else if (limit) {
      // The limit is compared with the scene's clock, so time used by the script counts: if that
      // clock stands at 20 and the limit is 60, 40 seconds remain. A script that has already
      // passed the limit adds nothing.
      if (game->Running() && game->GetScene().Time() < *limit)
        game->RunSeconds(*limit - game->GetScene().Time());
    } else if (!o.headless) {
      // No limit and a window: runs until Frame returns false. A headless script without --seconds
      // matches none of these branches and ends with its last command.
      while (open) {
        open = game->Frame();
        if (frameStats) frameStats->PassDone(backend->Shown());
      }
    }
  }

  // RunScript returns Quit both for a quit command and for a game that stopped by itself; a
  // non-empty reason tells them apart and makes the run a failure.
  if (!game->StoppedBecause().empty()) {
    std::fprintf(stderr, "spoolhaven: %s\n", game->StoppedBecause().c_str());
    if (exitCode == 0) exitCode = 1;
  }
  // Quitting comes before the state is dumped, so --state-out records the game as it is after
  // Quit. The game and backend objects live on until main returns, which the calls below depend
  // on.
  game->Quit();
  if (frameStats) frameStats->Print(stderr, backend->ViewScale());
  // The state carries the debug log, which quotes whatever bytes the player's files held:
  // bytes that are not UTF-8 are replaced rather than stopping the dump.
  if (o.stateOut && !WriteText(*o.stateOut, sh::DumpState(game->State(), 2) + "\n")) {
    std::fprintf(stderr, "spoolhaven: cannot write %s\n", o.stateOut->c_str());
    if (exitCode == 0) exitCode = 1;
  }
  // Unlike the script's screenshot command, which only warns, a failure here makes the exit code
  // 1.
  if (o.screenshot && !backend->SaveScreenshot(*o.screenshot)) {
    std::fprintf(stderr, "spoolhaven: screenshot %s not written\n", o.screenshot->c_str());
    if (exitCode == 0) exitCode = 1;
  }
  return exitCode;
}
