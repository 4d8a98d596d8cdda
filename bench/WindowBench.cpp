// Whole-window figures of the real game under Xvfb, each beside the same run on the headless
// host (no window, no GL) so the share of the window and the renderer shows on any machine:
//   - start-up to the first rendered frame;
//   - frame time (median and 99th percentile) with 1, 10 and 50 printers;
//   - peak resident memory after `--play-seconds` of play (600 for ten minutes).
// The game reports its figures itself (SPOOLHAVEN_FRAME_STATS, see src/app/FrameStats.h);
// this program starts it, under xvfb-run for the window, and prints a table.
//   WindowBench [--game PATH] [--seconds S] [--play-seconds S]
// Not a Google Benchmark: each figure is one whole process.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Figures {
  double firstFrameMs = 0;
  double medianMs = 0;
  double p99Ms = 0;
  long frames = 0;
  long peakKb = 0;
};

std::string SaveWithPrinters(int printers) {
  return R"({"musicVolume":1.0,"vibration":true,"upgradesLevels":["Printing Speed:10","Filament Type:2",)"
         R"("Filament Length:6","Profit:5","Number Of Printers:)" +
         std::to_string(printers) +
         R"(","Speed Of Sale:5"],"currentLevel":3,"currentCoins":0.0,"currentGems":0,"currentMergeObjects":[],"currentMergeLevel":2})";
}

// Runs the game once on a fresh data folder; nullopt when it failed or printed no figures.
std::optional<Figures> RunGame(const std::string& game, bool window, int printers, double seconds) {
  std::string pattern = (std::filesystem::temp_directory_path() / "spoolhaven-window-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return std::nullopt;
  const std::string folder = pattern;
  std::ofstream(folder + "/LocalFileName") << SaveWithPrinters(printers);
  const std::string log = folder + "/stderr.txt";

  std::vector<std::string> args;
  if (window) args = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"};
  for (const std::string& a : {game, std::string("--seconds"), std::to_string(seconds), std::string("--data-dir"), folder})
    args.push_back(a);
  if (!window) args.push_back("--headless");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::setenv("SPOOLHAVEN_FRAME_STATS", "1", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = -1;
  const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned == 0) ::waitpid(child, &status, 0);

  std::optional<Figures> figures;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    Figures f;
    if (std::sscanf(line.c_str(),
                    "frame-stats: first-frame-ms=%lf frames=%ld median-ms=%lf p99-ms=%lf max-ms=%*f peak-rss-kb=%ld",
                    &f.firstFrameMs, &f.frames, &f.medianMs, &f.p99Ms, &f.peakKb) == 5)
      figures = f;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return figures;
}

// The median of three runs' start-up times, since one cold start is noisy.
std::optional<Figures> MedianStartUp(const std::string& game, bool window) {
  std::vector<Figures> runs;
  for (int i = 0; i < 3; ++i)
    if (const auto f = RunGame(game, window, 1, 0)) runs.push_back(*f);
  if (runs.empty()) return std::nullopt;
  std::sort(runs.begin(), runs.end(), [](const Figures& a, const Figures& b) { return a.firstFrameMs < b.firstFrameMs; });
  return runs[runs.size() / 2];
}

std::string GameBesideThisProgram() {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "spoolhaven").string();
}

void Row(const char* what, const std::optional<Figures>& window, const std::optional<Figures>& headless,
         double Figures::*field, const char* unit) {
  const auto text = [&](const std::optional<Figures>& f) {
    char buffer[32];
    if (!f) return std::string("failed");
    std::snprintf(buffer, sizeof buffer, "%.2f %s", (*f).*field, unit);
    return std::string(buffer);
  };
  std::printf("| %-34s | %14s | %14s |\n", what, text(window).c_str(), text(headless).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string game = GameBesideThisProgram();
  double seconds = 20;
  double playSeconds = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--game") game = argv[i + 1];
    if (flag == "--seconds") seconds = std::atof(argv[i + 1]);
    if (flag == "--play-seconds") playSeconds = std::atof(argv[i + 1]);
  }
  std::printf("game: %s\n\n| %-34s | %14s | %14s |\n|%s|%s|%s|\n", game.c_str(), "figure", "window (Xvfb)",
              "headless", std::string(36, '-').c_str(), std::string(16, '-').c_str(), std::string(16, '-').c_str());
  Row("start-up to first frame (median/3)", MedianStartUp(game, true), MedianStartUp(game, false),
      &Figures::firstFrameMs, "ms");
  for (const int printers : {1, 10, 50}) {
    const auto window = RunGame(game, true, printers, seconds);
    const auto headless = RunGame(game, false, printers, seconds);
    const std::string label = std::to_string(printers) + " printers";
    Row((label + ": frame median").c_str(), window, headless, &Figures::medianMs, "ms");
    Row((label + ": frame p99").c_str(), window, headless, &Figures::p99Ms, "ms");
  }
  if (playSeconds > 0) {
    const auto window = RunGame(game, true, 10, playSeconds);
    const auto headless = RunGame(game, false, 10, playSeconds);
    const auto kb = [](const std::optional<Figures>& f) {
      if (!f) return f;
      Figures mb = *f;
      mb.firstFrameMs = static_cast<double>(f->peakKb) / 1024.0;
      return std::optional<Figures>(mb);
    };
    const std::string label = "peak memory, " + std::to_string(static_cast<int>(playSeconds)) + " s, 10 printers";
    Row(label.c_str(), kb(window), kb(headless), &Figures::firstFrameMs, "MB");
  }
  return 0;
}
