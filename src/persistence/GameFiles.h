#pragma once
// The files that make up one player's game in the data folder: what an export carries, what
// an import replaces (all of them, as one change) and what a backup keeps. Every file of the
// game's own is one line of kGameFiles (GameFiles.cpp); the reminder list and the shader cache
// belong to the device and stay out.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/GameValues.h"

namespace sh {

struct GameFile {
  enum class Kind {
    Record,       // the saved record: a game without it is no game
    Preferences,  // the preference store, whose device-only keys stay on each device
    Plain,        // any other file of the game's own, carried byte for byte
  };
  const char* name;
  Kind kind;
  // What is wrong with bytes an import would write, or empty when they are sound. Null: any
  // bytes within the size limit are taken.
  std::string (*check)(const std::string& bytes);
};

// Every file of the game's own, the record first.
const std::vector<GameFile>& GameFiles();
const GameFile* FindGameFile(std::string_view name);

// The preference keys that describe the device rather than the game (the window's size, the
// drawing quality): never exported, and kept as they are by an import.
bool IsDevicePreference(std::string_view key);

// Reads the record's bytes as the game would; nullopt with `error` set when they are not a
// whole, undamaged record.
std::optional<GameValues> ReadRecordBytes(const std::string& bytes, std::string& error);

}  // namespace sh
