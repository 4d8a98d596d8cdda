#include "platform/storage/DataFolder.h"

#include <cstdlib>

namespace sh {
namespace {

// A relative variable would make the folder depend on where the game was started from,
// which is how players lose their saves; such a value is ignored like an unset one.
std::optional<std::string> AbsoluteVariable(const char* name) {
  const char* const value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  std::string folder = value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder == "/" ? "" : folder;
}

}  // namespace

std::string ResolveDataFolder(const std::optional<std::string>& override) {
  if (override && !override->empty()) return *override;
  if (const auto xdg = AbsoluteVariable("XDG_DATA_HOME")) return *xdg + "/spoolhaven";
  if (const auto home = AbsoluteVariable("HOME")) return *home + "/.local/share/spoolhaven";
  return "./spoolhaven-data";
}

}  // namespace sh
