// What one save costs: SaveController::SaveGameValues of a running game (gather the record,
// serialise it, write a temporary file, fsync it, rename it over the old one, fsync the
// folder) beside a bare write-and-rename of the same bytes, and beside the same steps done
// with plain POSIX calls, so the share of the syncs and the share of our own code both show.
// The folder is under TMPDIR (default /tmp): point it at the disk you care about.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "BenchTempFolder.h"
#include "persistence/SaveController.h"
#include "platform/host/headless/HeadlessBackend.h"
#include "platform/storage/FakeFileSystem.h"
#include "scene/GameSession.h"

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
