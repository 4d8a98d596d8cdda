// Game seconds simulated per wall second on the headless host, with 1, 10 and 100 printers,
// beside a baseline that steps a scene of as many objects carrying one trivial component.
// The ratio of the two rates is the figure to watch; each alone moves with the machine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchTempFolder.h"
#include "core/GameManager.h"
#include "persistence/GameValues.h"
#include "platform/engine/Scene.h"
#include "platform/host/headless/HeadlessBackend.h"
#include "scene/GameSession.h"

namespace sh {
namespace {

constexpr int kFramesPerGameSecond = 60;

using bench::TempFolder;

// A new game with `printers` printers (and a saved inventory of `mergeObjects` level-1
// objects), warmed up until every printer is busy.
struct Workshop {
  explicit Workshop(int printers, int mergeObjects = 0) {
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
    GameManager& game = *GameManager::Instance;
    if (auto* count = game.GetPrinterUpgradeByName(upgrade_names::kNumberOfPrinters))
      count->CurrentLevel = printers;
    while (static_cast<int>(game.SpawnedPrinters.size()) < printers) game.SpawnPrinter();
    session->RunSeconds(30);
  }
  TempFolder folder;
  HeadlessBackend backend;
  std::unique_ptr<GameSession> session;
};

void BM_GameSeconds(benchmark::State& state) {
  Workshop workshop(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_GameSeconds)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Four printers with an empty inventory (the baseline, 0) and with 20 000 merge objects, the
// most a saved record is read with: the two rates should match, as nothing the game does
// while the board is closed grows with the inventory.
void BM_MergeInventory(benchmark::State& state) {
  Workshop workshop(4, static_cast<int>(state.range(0)));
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

// The same number of objects as the game has with that many printers, each with one
// component that does next to nothing: what the engine's own loop costs.
void BM_BaselineSeconds(benchmark::State& state) {
  size_t objects = 0;
  {
    Workshop workshop(static_cast<int>(state.range(0)));
    if (workshop.session) objects = workshop.session->GetScene().ObjectCount();
  }
  Scene scene;
  for (size_t i = 0; i < objects; ++i) scene.CreateObject("Object").AddComponent<Idle>();
  scene.Frame(HeadlessBackend::kFrameSeconds);
  for (auto _ : state)
    for (int i = 0; i < kFramesPerGameSecond; ++i) scene.Frame(HeadlessBackend::kFrameSeconds);
  state.counters["game_s_per_wall_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_BaselineSeconds)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sh

BENCHMARK_MAIN();
