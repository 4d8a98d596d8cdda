// Game seconds simulated per wall second on the headless host, with 1, 10 and 50 printers,
// for a fresh game and for a late one (every upgrade at its maximum: one-second prints and
// five-second sales, so every crate sells several objects a second across the row), beside a
// baseline that steps a scene of as many objects carrying one trivial component. The ratio
// of the two rates is the figure to watch; each alone moves with the machine.
//
// The balance simulator's figure stands beside them: 30 game days of a new game with the
// cheapest-first policy, in wall seconds.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchTempFolder.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "persistence/GameValues.h"
#include "persistence/SaveController.h"
#include "platform/engine/Scene.h"
#include "platform/host/headless/HeadlessBackend.h"
#include "platform/storage/FakeFileSystem.h"
#include "scene/GameSession.h"
#include "tools/BalanceSimulator.h"
#include "tools/Workshop.h"

namespace sh {
namespace {

constexpr int kFramesPerGameSecond = 60;

using bench::TempFolder;

// A game with `printers` printers, fresh or with every upgrade at its maximum (and a saved
// inventory of `mergeObjects` level-1 objects), warmed up until every printer is busy and the
// crates hold their usual load.
struct Workshop {
  Workshop(int printers, bool late, int mergeObjects = 0) {
    if (mergeObjects > 0) {
      GameValues saved;
      saved.upgradesLevels = {"Printing Speed:1"};
      saved.currentMergeObjects.assign(static_cast<size_t>(mergeObjects), 1);
      std::ofstream(folder.Path() + "/LocalFileName") << saved.ToJson().dump();
    }
    SessionOptions options;
    options.dataDir = folder.Path();
    options.now = DateTime::FromCivil({2026, 12, 23, 12, 0, 0});
    std::string error;
    session = GameSession::Create(options, backend, error);
    if (!session) return;
    session->Frame();
    balance::SetUpWorkshop(*GameManager::Instance, printers, late);
    session->RunSeconds(60);
  }
  TempFolder folder;
  HeadlessBackend backend;
  std::unique_ptr<GameSession> session;
};

// Google Benchmark's rates divide by CPU time: that is the game's own cost. The wall rate adds
// the waits for the disk, since the game saves on every sale.
void Report(benchmark::State& state, size_t objects, double wallSeconds) {
  state.counters["game_s_per_cpu_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["game_s_per_wall_s"] = static_cast<double>(state.iterations()) / wallSeconds;
  state.counters["objects"] = static_cast<double>(objects);
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

int SaveCount() { return SaveController::Instance ? SaveController::Instance->saveCount : 0; }

// What the saves took of the run: the game saves on every sale, and a save's cost (the
// record, the write, two fsyncs) is timed afterwards by saving the same game again, in the
// same data folder. saves_per_game_s times the cost per save is the save's share of a game
// second.
void ReportSaves(benchmark::State& state, int saves, double wallSeconds) {
  if (!SaveController::Instance || state.iterations() == 0) return;
  constexpr int kTimedSaves = 100;
  const double cpuStart = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kTimedSaves; ++i) SaveController::Instance->SaveGameValues();
  const double wallPerSave = Since(start) / kTimedSaves;
  const double cpuPerSave = (ThreadCpuSeconds() - cpuStart) / kTimedSaves;
  const double perGameSecond = saves / static_cast<double>(state.iterations());
  state.counters["saves_per_game_s"] = perGameSecond;
  state.counters["save_wall_us"] = 1e6 * wallPerSave;
  state.counters["save_cpu_us"] = 1e6 * cpuPerSave;
  state.counters["save_wall_share"] =
      perGameSecond * wallPerSave / (wallSeconds / static_cast<double>(state.iterations()));
}

// range(0): printers; range(1): 1 for the late game.
void BM_GameSeconds(benchmark::State& state) {
  Workshop workshop(static_cast<int>(state.range(0)), state.range(1) != 0);
  if (!workshop.session) {
    state.SkipWithError("the game did not start");
    return;
  }
  const int savesBefore = SaveCount();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (int i = 0; i < kFramesPerGameSecond; ++i) workshop.session->Frame();
  const double wallSeconds = Since(start);
  Report(state, workshop.session->GetScene().ObjectCount(), wallSeconds);
  ReportSaves(state, SaveCount() - savesBefore, wallSeconds);
}
BENCHMARK(BM_GameSeconds)
    ->ArgNames({"printers", "late"})
    ->ArgsProduct({{1, 10, 50}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The money after five game minutes of each workshop (the warm-up included), seed 1: a change
// that only makes the game cheaper leaves it the same.
void BM_MoneyAfterFiveMinutes(benchmark::State& state) {
  for (auto _ : state) {
    Workshop workshop(static_cast<int>(state.range(0)), state.range(1) != 0);
    if (!workshop.session) {
      state.SkipWithError("the game did not start");
      return;
    }
    workshop.session->RunSeconds(240);
    const double money = EconomyManager::Instance ? EconomyManager::Instance->currentMoney : 0.0;
    state.counters["money"] = money;
    std::fprintf(stderr, "money after 300 game s, %d printers, %s: %.4f\n", static_cast<int>(state.range(0)),
                 state.range(1) ? "late" : "fresh", money);
  }
}
BENCHMARK(BM_MoneyAfterFiveMinutes)
    ->ArgNames({"printers", "late"})
    ->ArgsProduct({{10, 50}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Four printers with an empty inventory (the baseline, 0) and with 20 000 merge objects, the
// most a saved record is read with: the two rates should match, as nothing the game does
// while the board is closed grows with the inventory.
void BM_MergeInventory(benchmark::State& state) {
  Workshop workshop(4, false, static_cast<int>(state.range(0)));
  if (!workshop.session) {
    state.SkipWithError("the game did not start");
    return;
  }
  for (auto _ : state)
    for (int i = 0; i < kFramesPerGameSecond; ++i) workshop.session->Frame();
  state.counters["game_s_per_wall_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["objects"] = static_cast<double>(workshop.session->GetScene().ObjectCount());
}
BENCHMARK(BM_MergeInventory)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond);

class Idle : public Component {
 public:
  void FixedUpdate() override { ++ticks; }
  int ticks = 0;
};

// The same number of objects as the game has in that workshop, each with one component that
// does next to nothing: what the engine's own loop costs.
void BM_BaselineSeconds(benchmark::State& state) {
  size_t objects = 0;
  {
    Workshop workshop(static_cast<int>(state.range(0)), state.range(1) != 0);
    if (workshop.session) objects = workshop.session->GetScene().ObjectCount();
  }
  Scene scene;
  for (size_t i = 0; i < objects; ++i) scene.CreateObject("Object").AddComponent<Idle>();
  scene.Frame(HeadlessBackend::kFrameSeconds);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (int i = 0; i < kFramesPerGameSecond; ++i) scene.Frame(HeadlessBackend::kFrameSeconds);
  Report(state, objects, Since(start));
}
BENCHMARK(BM_BaselineSeconds)
    ->ArgNames({"printers", "late"})
    ->ArgsProduct({{1, 10, 50}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Thirty game days of a new game on the balance simulator, buying cheapest first; the goal
// is under ten seconds.
void BM_BalanceThirtyDays(benchmark::State& state) {
  for (auto _ : state) {
    FakeFileSystem files;
    files.CreateDirectories("/balance");
    SessionOptions options;
    options.dataDir = "/balance";
    options.fileSystem = &files;
    options.now = DateTime::FromCivil({2026, 12, 23, 12, 0, 0});
    HeadlessBackend backend;
    std::string error;
    auto session = GameSession::Create(options, backend, error);
    if (!session) {
      state.SkipWithError("the game did not start");
      return;
    }
    session->Frame();
    const balance::BalanceRun run = balance::Simulate(*session, {30 * 24, balance::Policy::kCheapest});
    state.counters["purchases"] = static_cast<double>(run.purchases.size());
    state.counters["levelups"] = static_cast<double>(run.levelUps.size());
  }
}
BENCHMARK(BM_BalanceThirtyDays)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace sh

BENCHMARK_MAIN();
