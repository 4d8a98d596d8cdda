// assets/game.json, the designer's file: any content either stops the start with one message
// that names the file, or builds the whole main scene, which then runs and saves without a
// crash. The scene is built only for files that read; most mutations stop at the reader.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "FuzzSupport.h"
#include "platform/host/headless/HeadlessBackend.h"
#include "platform/storage/FakeFileSystem.h"
#include "scene/GameSession.h"

using namespace sh;

namespace {

// The session reads its assets from a folder; each input is written there as game.json.
class AssetFolderOfRun {
 public:
  AssetFolderOfRun() {
    std::string pattern = (std::filesystem::temp_directory_path() / "spoolhaven-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) __builtin_trap();
    path_ = pattern;
  }
  ~AssetFolderOfRun() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

const std::string& AssetFolder() {
  static const AssetFolderOfRun folder;
  return folder.Path();
}

void Check(const std::string& bytes) {
  static HeadlessBackend backend;
  const std::string path = AssetFolder() + "/game.json";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  FakeFileSystem fs;
  SessionOptions options;
  options.dataDir = "/data";
  options.fileSystem = &fs;
  options.assetDir = AssetFolder();
  options.now = DateTime::FromCivil({2026, 12, 23, 12, 0, 0});
  std::string error;
  const std::unique_ptr<GameSession> game = GameSession::Create(options, backend, error);
  if (!game) {
    FUZZ_CHECK(error.find("game.json") != std::string::npos);
    return;
  }
  game->RunSeconds(0.5);
  if (SaveController::Instance) SaveController::Instance->SaveGameValues();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(fuzz::Text(data, size));
  fuzz::ForgetLogs();
  return 0;
}
