#pragma once
#include <optional>
#include <string>

namespace sh {

// The folder for the player's files: `override` when given and not empty, else
// $XDG_DATA_HOME/spoolhaven, else $HOME/.local/share/spoolhaven (each variable only when it
// is an absolute path), else ./spoolhaven-data. Does not create it.
std::string ResolveDataFolder(const std::optional<std::string>& override);

}  // namespace sh
