// What one save costs: SaveController::SaveGameValues of a running game (gather the record,
// serialise it, write a temporary file, fsync it, rename it over the old one, fsync the
// folder) beside a bare write-and-rename of the same bytes, and beside the same steps done
// with plain POSIX calls, so the share of the syncs and the share of our own code both show.
// The folder is under TMPDIR (default /tmp): point it at the disk you care about.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "BenchTempFolder.h"
#include "core/GameManager.h"
#include "persistence/SaveController.h"
#include "platform/host/headless/HeadlessBackend.h"
#include "platform/storage/FakeFileSystem.h"
#include "scene/GameSession.h"
#include "tools/Workshop.h"

namespace sh {
namespace {

constexpr const char* kMidGame =
    R"({"musicVolume":1.0,"vibration":true,"upgradesLevels":["Printing Speed:12","Filament Type:5",)"
    R"("Filament Length:8","Profit:20","Number Of Printers:6","Speed Of Sale:7"],"currentLevel":14,)"
    R"("currentCoins":123456.789,"currentGems":35,"currentMergeObjects":[1,1,2,3,2],"currentMergeLevel":3})";

using bench::TempFolder;

// A game started from a mid-game save, on the real disk or in memory.
struct SavedGame {
  explicit SavedGame(bool inMemory) {
    SessionOptions options;
    options.now = DateTime::FromCivil({2026, 12, 23, 12, 0, 0});
    if (inMemory) {
      fake.SetFile("/data/LocalFileName", kMidGame);
      options.dataDir = "/data";
      options.fileSystem = &fake;
    } else {
      std::ofstream(folder.Path() + "/LocalFileName") << kMidGame;
      options.dataDir = folder.Path();
    }
    std::string error;
    session = GameSession::Create(options, backend, error);
    if (session) session->Frame();
  }
  TempFolder folder;
  FakeFileSystem fake;
  HeadlessBackend backend;
  std::unique_ptr<GameSession> session;
};

void BM_SaveGameValues(benchmark::State& state) {
  SavedGame game(state.range(0) == 1);
  if (!game.session || !SaveController::Instance) return state.SkipWithError("the game did not start");
  for (auto _ : state) {
    SaveController::Instance->SaveGameValues();
    // The save log grows with every save in a real game too; keep it from dominating here.
    if (SaveController::logText.size() > 4096) SaveController::ClearLog();
  }
  state.SetLabel(state.range(0) == 1 ? "in memory (no disk)" : "real disk, synced");
}
BENCHMARK(BM_SaveGameValues)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The headless game of a late 50-printer workshop (every upgrade at its maximum: dozens of
// sales, each saving the record, every game second) in a data folder on the disk and in one
// in memory (/dev/shm, tmpfs), one after the other in one run: game seconds per wall second
// for both, and the ratio. The record is in place at every sale and durable within a second
// (platform/storage/DeferredSync.h), so the disk's fsyncs come at most once a second. The disk
// folder is under SPOOLHAVEN_BENCH_DISK (default /var/tmp, which is on the disk where /tmp
// may not be).
double GameSecondsPerWallSecond(const std::filesystem::path& base, bool deferSyncs, double wallSeconds, int& saves) {
  TempFolder folder(base);
  SessionOptions options;
  options.deferSyncs = deferSyncs;
  options.dataDir = folder.Path();
  options.now = DateTime::FromCivil({2026, 12, 23, 12, 0, 0});
  HeadlessBackend backend;
  std::string error;
  auto session = GameSession::Create(options, backend, error);
  if (!session) return 0;
  session->Frame();
  balance::SetUpWorkshop(*GameManager::Instance, 50, true);
  session->RunSeconds(30);
  const int savesBefore = SaveController::Instance->saveCount;
  const double gameBefore = session->GetScene().Time();
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  while (elapsed < wallSeconds) {
    for (int i = 0; i < 60; ++i) session->Frame();
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  saves = SaveController::Instance->saveCount - savesBefore;
  return (session->GetScene().Time() - gameBefore) / elapsed;
}

void BM_LateGameOnDiskAndInMemory(benchmark::State& state) {
  const char* diskBase = std::getenv("SPOOLHAVEN_BENCH_DISK");
  const std::filesystem::path disk = diskBase ? diskBase : "/var/tmp";
  for (auto _ : state) {
    int diskSaves = 0, memorySaves = 0, everySaveSaves = 0;
    const double inMemory = GameSecondsPerWallSecond("/dev/shm", true, 5.0, memorySaves);
    const double onDisk = GameSecondsPerWallSecond(disk, true, 5.0, diskSaves);
    // The baseline of the same run: every save durable at once (two fsyncs each).
    const double everySave = GameSecondsPerWallSecond(disk, false, 5.0, everySaveSaves);
    if (onDisk <= 0 || inMemory <= 0 || everySave <= 0) return state.SkipWithError("the game did not start");
    state.counters["tmpfs_game_s_per_s"] = inMemory;
    state.counters["disk_game_s_per_s"] = onDisk;
    state.counters["disk_every_save_synced_game_s_per_s"] = everySave;
    state.counters["tmpfs_over_disk"] = inMemory / onDisk;
    state.counters["tmpfs_over_disk_every_save_synced"] = inMemory / everySave;
    std::fprintf(stderr,
                 "late game, 50 printers, game s per wall s: tmpfs %.1f, disk %.1f (%.2fx slower), disk with every "
                 "save synced %.1f (%.2fx slower); saves a wall second on the disk %.1f\n",
                 inMemory, onDisk, inMemory / onDisk, everySave, inMemory / everySave, diskSaves / 5.0);
  }
}
BENCHMARK(BM_LateGameOnDiskAndInMemory)->Iterations(1)->Unit(benchmark::kSecond);

// The baseline: the same bytes, written with plain POSIX calls to a temporary file and renamed
// into place, with (1) or without (0) the two syncs that make it survive a power cut.
void BM_BareWriteAndRename(benchmark::State& state) {
  const bool synced = state.range(0) == 1;
  TempFolder folder;
  const std::string path = folder.Path() + "/LocalFileName";
  const std::string temporary = path + ".tmp";
  const std::string bytes = kMidGame;
  for (auto _ : state) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      return state.SkipWithError("write failed");
    if (synced) ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), path.c_str());
    if (synced) {
      const int dir = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::fsync(dir);
      ::close(dir);
    }
  }
  state.SetLabel(synced ? "with fsync of file and folder" : "no sync");
}
BENCHMARK(BM_BareWriteAndRename)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sh

BENCHMARK_MAIN();
