#pragma once
// A copy of the game's assets in a temporary folder, so a test can change assets/game.json
// and start the real game from it.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/host/headless/HeadlessBackend.h"
#include "scene/GameSession.h"

namespace sh::test {

class AssetCopy {
 public:
  AssetCopy();
  ~AssetCopy();
  AssetCopy(const AssetCopy&) = delete;
  AssetCopy& operator=(const AssetCopy&) = delete;

  // The game's own game.json.
  const nlohmann::ordered_json& Original() const { return original_; }
  // Writes `config` as the copy's game.json and starts a game from it with a data folder of
  // its own; null with `error` set when the start is refused. The copy outlives the game.
  std::unique_ptr<GameSession> Start(const nlohmann::ordered_json& config, std::string& error);

 private:
  std::filesystem::path root_;
  nlohmann::ordered_json original_;
  HeadlessBackend backend_;
  int starts_ = 0;
};

}  // namespace sh::test
