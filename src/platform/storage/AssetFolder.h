#pragma once
// Where the game's own data (game.json and what sits beside it) is found. The same binary
// runs installed (/usr/bin/spoolhaven with /usr/share/spoolhaven), from an install moved to
// another prefix, and straight from a build folder; it holds no path of the machine that
// built it.
#include <optional>
#include <string>

#include "platform/storage/FileSystem.h"

namespace sh {

// The file the build writes beside every program it makes, holding the path of the source
// tree's assets/ folder. Installs never carry it.
inline constexpr const char* kAssetMarkerName = "spoolhaven-assets";

// The running program's own path (from /proc/self/exe, links resolved); empty when unknown.
std::string ExecutablePath();

// The data folder for the program at `executable`: `<its folder>/../share/spoolhaven` when
// that holds game.json, else the folder named in `<its folder>/spoolhaven-assets` when that
// holds game.json (a path relative to the marker's folder is taken from there). Nullopt with
// `error` naming every place looked at.
std::optional<std::string> FindAssetFolder(IFileSystem& fs, const std::string& executable,
                                           std::string& error);

}  // namespace sh
