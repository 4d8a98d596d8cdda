#pragma once
#include <optional>
#include <string>

namespace sh {

// The folder for the player's files: `override` when given, else $XDG_DATA_HOME/spoolhaven,
// else ~/.local/share/spoolhaven. Does not create it.
std::string ResolveDataFolder(const std::optional<std::string>& override);

}  // namespace sh
