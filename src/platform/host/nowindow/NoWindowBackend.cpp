#include "platform/host/HostBackend.h"

namespace sh {

// Builds without the window host (the sanitizer build) still link the command line.
std::unique_ptr<IHostBackend> CreateWindowBackend(const WindowOptions&, std::string& error) {
  error = "this build has no window host";
  return nullptr;
}

}  // namespace sh
