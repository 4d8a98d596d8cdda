/*
 * Copies the asset folder to a temporary place, keeps its parsed game.json, and starts sessions
 * from whatever configuration a test writes over it.
 */
#include "support/AssetCopy.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "support/GameHarness.h"

namespace sh::test {

AssetCopy::AssetCopy() {
  std::string pattern = (std::filesystem::temp_directory_path() / "spoolhaven-assets-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  std::filesystem::copy(SPOOLHAVEN_ASSET_DIR, root_ / "assets", std::filesystem::copy_options::recursive);
  std::ifstream in(root_ / "assets" / "game.json");
  original_ = nlohmann::ordered_json::parse(in);
}

AssetCopy::~AssetCopy() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::unique_ptr<GameSession> AssetCopy::Start(const nlohmann::ordered_json& config, std::string& error) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // session reads it.
  std::ofstream(root_ / "assets" / "game.json") << config.dump(2);
  SessionOptions options;
  // Counting up gives data-1, data-2 and so on, so no start sees an earlier one's save.
  options.dataDir = (root_ / ("data-" + std::to_string(++starts_))).string();
  options.assetDir = (root_ / "assets").string();
  options.now = At(2026, 12, 23);
  return GameSession::Create(options, backend_, error);
}

}  // namespace sh::test
