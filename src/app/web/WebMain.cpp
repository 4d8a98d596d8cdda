// spoolhaven in a browser page. The page (web/index.html) passes the arguments it read from its
// address; main mounts the saved files from IndexedDB, and once they are in place the game
// starts and runs one frame per browser frame. A script (the same commands as --script) runs
// frame by frame too, so the page stays drawn and responsive while it waits.
//   --script-text TEXT   commands, one a line
//   --seed N, --now YYYY-MM-DDTHH:MM:SS, --verbose   as on the desktop
//   --frame-stats        print frame figures when the script ends (for the benchmarks)
#include <emscripten.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Script.h"
#include "platform/engine/DebugLog.h"
#include "platform/host/web/WebPage.h"
#include "platform/services/web/WebTransferService.h"
#include "platform/storage/web/IdbfsFileSystem.h"
#include "scene/GameSession.h"

namespace {

constexpr const char* kMountPoint = "/data";
// Where the build preloads assets/ into the page's file system (web/CMakeLists.txt).
constexpr const char* kAssetDir = "/assets";
constexpr const char* kAlreadyOpenInAnotherTab =
    "Spoolhaven is already open in another tab or window of this browser. It starts here once that one is closed.";

struct Options {
  std::string scriptText;
  std::optional<std::string> now;
  uint64_t seed = 1;
  bool verbose = false;
  bool frameStats = false;
};

// Work done in each frame callback, the time between callbacks (the browser's pace), and the
// frames the page drew anew (a callback whose picture was the same as the last draws nothing).
struct WebFrameStats {
  double startedMs = emscripten_get_now();
  double firstFrameMs = -1;
  double lastEndMs = 0;
  double firstShownMs = 0, lastShownMs = 0;
  uint64_t shownAtFirst = 0, shown = 0;
  std::vector<double> workMs, intervalMs, shownGapMs;

  void Frame(double beginMs, double endMs, uint64_t shownSoFar) {
    if (firstFrameMs < 0) {
      firstFrameMs = endMs - startedMs;
      firstShownMs = lastShownMs = endMs;
      shownAtFirst = shown = shownSoFar;
    } else {
      workMs.push_back(endMs - beginMs);
      intervalMs.push_back(endMs - lastEndMs);
      if (shownSoFar != shown) {
        shownGapMs.push_back(endMs - lastShownMs);
        lastShownMs = endMs;
        shown = shownSoFar;
      }
    }
    lastEndMs = endMs;
  }
  static double At(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))];
  }
  void Print(float viewScale) const {
    const double seconds = (lastShownMs - firstShownMs) / 1000.0;
    std::printf(
        "web-frame-stats: first-frame-ms=%.1f frames=%zu work-median-ms=%.3f work-p99-ms=%.3f "
        "interval-median-ms=%.3f shown=%llu shown-fps=%.2f shown-gap-median-ms=%.3f shown-gap-p99-ms=%.3f "
        "view-scale=%.3f\n",
        firstFrameMs, workMs.size(), At(workMs, 0.5), At(workMs, 0.99), At(intervalMs, 0.5),
        static_cast<unsigned long long>(shown - shownAtFirst),
        seconds > 0 ? static_cast<double>(shown - shownAtFirst) / seconds : 0.0, At(shownGapMs, 0.5),
        At(shownGapMs, 0.99), viewScale);
    std::fflush(stdout);
  }
};

struct Page {
  Options options;
  std::vector<sh::ScriptCommand> script;
  size_t next = 0;                  // the script command to run next
  std::optional<double> waitUntil;  // game time the running `wait` ends at
  bool scriptDone = false;
  bool hidden = false;
  bool closed = false;
  std::unique_ptr<sh::IHostBackend> backend;
  std::unique_ptr<sh::ITransferService> transfer;
  std::unique_ptr<sh::GameSession> game;
  WebFrameStats stats;
};

Page& ThePage() {
  static Page page;
  return page;
}

void FinishScript(Page& page, const std::string& outcome) {
  page.scriptDone = true;
  if (page.options.frameStats) page.stats.Print(page.backend->ViewScale());
  sh::TellPage("script-done", outcome);
}

// Advances the script by at most one frame's worth: a wait is spread over browser frames,
// every other command runs to its end (a tap takes a few frames of its own).
void StepScript(Page& page) {
  if (page.waitUntil) {
    if (page.game->GetScene().Time() < *page.waitUntil - 1e-9) {
      page.game->Frame();
      return;
    }
    page.waitUntil.reset();
  }
  while (page.next < page.script.size()) {
    const sh::ScriptCommand& c = page.script[page.next++];
    if (c.kind == sh::ScriptCommand::Kind::Wait) {
      page.waitUntil = page.game->GetScene().Time() + c.number;
      page.game->Frame();
      return;
    }
    std::string error;
    const sh::ScriptOutcome outcome = sh::RunScriptCommand(*page.game, c, error);
    if (outcome == sh::ScriptOutcome::BadPath) {
      std::fprintf(stderr, "spoolhaven: %s\n", error.c_str());
      FinishScript(page, "bad-path");
      return;
    }
    if (outcome == sh::ScriptOutcome::Quit) {
      page.game->Quit();
      sh::FlushIndexedDbNow();
      sh::ReleaseSavedFilesLock();
      page.closed = true;
      sh::StopPageFrames();
      FinishScript(page, "quit");
      return;
    }
  }
  FinishScript(page, "finished");
  page.game->Frame();
}

void PageFrame(void*) {
  Page& page = ThePage();
  if (page.closed || page.hidden) return;
  // A game that stopped on its own (its files in the middle of a change it could not finish)
  // has nothing left to draw; the page says why, and the next load finishes the change.
  if (!page.game->Running()) {
    page.closed = true;
    sh::StopPageFrames();
    std::fprintf(stderr, "spoolhaven: %s\n", page.game->StoppedBecause().c_str());
    sh::TellPage("error", page.game->StoppedBecause());
    return;
  }
  // The battery saver lets the page leave frames out; the game's time still follows real time.
  if ((page.scriptDone || page.waitUntil) && !page.backend->FrameDue()) return;
  const double begin = emscripten_get_now();
  if (!page.scriptDone)
    StepScript(page);
  else
    page.game->Frame();
  const bool firstFrame = page.stats.firstFrameMs < 0;
  page.stats.Frame(begin, emscripten_get_now(), page.backend->Shown().count);
  if (firstFrame) sh::TellPage("first-frame");
}

void StartGame() {
  Page& page = ThePage();
  std::string error;
  page.backend = sh::CreateWindowBackend(sh::WindowOptions{}, error);
  if (!page.backend) {
    std::fprintf(stderr, "spoolhaven: no canvas: %s\n", error.c_str());
    sh::TellPage("error", error);
    return;
  }
  sh::SessionOptions session;
  session.dataDir = std::string(kMountPoint) + "/spoolhaven";
  session.assetDir = kAssetDir;
  session.fileSystem = &sh::IndexedDbFileSystem();
  page.transfer = sh::CreateWebTransferService();
  session.transfer = page.transfer.get();
  session.seed = page.options.seed;
  if (page.options.now) session.now = sh::ParseIsoDateTime(*page.options.now);
  page.game = sh::GameSession::Create(session, *page.backend, error);
  if (!page.game) {
    std::fprintf(stderr, "spoolhaven: %s\n", error.c_str());
    sh::TellPage("error", error);
    return;
  }
  page.scriptDone = page.script.empty();
  sh::RunPageFrames(PageFrame, nullptr);
}

}  // namespace

// Called by the page. A hidden tab runs no frames, so the game is told at once: its pause
// hook saves, and the offline time counts from here, as when a phone app goes to the background.
extern "C" EMSCRIPTEN_KEEPALIVE void spoolhaven_visibility(int hidden) {
  Page& page = ThePage();
  if (!page.game || page.closed || page.hidden == (hidden != 0)) return;
  page.hidden = hidden != 0;
  if (page.hidden) {
    page.game->Background();
    // A phone may freeze or discard a background tab at any time after this.
    sh::FlushIndexedDbNow();
  } else {
    page.game->Foreground();
  }
}

// The phone's back gesture (the page turns it into this call).
extern "C" EMSCRIPTEN_KEEPALIVE void spoolhaven_back() {
  if (ThePage().game) sh::PushBackKey();
}

// The page is going away (closed tab, reload, another address): the game pauses and quits
// as when its window closes, and the files go to IndexedDB at once.
extern "C" EMSCRIPTEN_KEEPALIVE void spoolhaven_page_closing() {
  Page& page = ThePage();
  if (!page.game || page.closed) return;
  if (!page.hidden) page.game->Background();
  page.game->Quit();
  page.closed = true;
  sh::StopPageFrames();
  sh::FlushIndexedDbNow();
  sh::ReleaseSavedFilesLock();
}

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  CLI::App app{"Spoolhaven in a browser page", "spoolhaven"};
  Page& page = ThePage();
  Options& o = page.options;
  app.add_option("--script-text", o.scriptText, "Commands to run, one a line");
  app.add_option("--seed", o.seed, "Seed of the random numbers");
  app.add_option("--now", o.now, "Start the clock at this local time, YYYY-MM-DDTHH:MM:SS");
  app.add_flag("--verbose", o.verbose, "Echo the debug log to the console");
  app.add_flag("--frame-stats", o.frameStats, "Print frame figures when the script ends");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "spoolhaven: %s\n", e.what());
    sh::TellPage("error", e.what());
    return 2;
  }
  sh::DebugLog::SetVerbose(o.verbose);
  if (o.now && !sh::ParseIsoDateTime(*o.now)) {
    std::fprintf(stderr, "spoolhaven: --now: expected YYYY-MM-DDTHH:MM:SS, got '%s'\n", o.now->c_str());
    sh::TellPage("error", "bad --now");
    return 2;
  }
  if (!o.scriptText.empty()) {
    std::string error;
    auto parsed = sh::ParseScript(o.scriptText, "script", error);
    if (!parsed) {
      std::fprintf(stderr, "spoolhaven: %s\n", error.c_str());
      sh::TellPage("error", error);
      return 2;
    }
    page.script = std::move(*parsed);
  }
  // The game starts once this tab holds the saved files (another tab of the page may have
  // them) and they are back from IndexedDB; the runtime stays alive.
  sh::LockSavedFilesForThisTab([] { sh::MountIndexedDbFolder(kMountPoint, StartGame); },
                               [] { sh::TellPage("waiting", kAlreadyOpenInAnotherTab); });
  return 0;
}
