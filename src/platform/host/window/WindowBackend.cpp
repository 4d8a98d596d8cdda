#include "platform/host/HostBackend.h"

namespace sh {

// The SDL2 window is being written; until then the game runs headless only.
std::unique_ptr<IHostBackend> CreateWindowBackend(const WindowOptions&, std::string& error) {
  error = "the window backend is not built yet";
  return nullptr;
}

}  // namespace sh
