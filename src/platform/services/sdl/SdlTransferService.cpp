// The desktop window's clipboard, through SDL (whose video part the window host has started).
#include <SDL.h>

#include "platform/services/TransferService.h"

namespace sh {
namespace {

class SdlTransferService final : public MemoryTransferService {
 public:
  bool CopyText(const std::string& text) override { return SDL_SetClipboardText(text.c_str()) == 0; }
  std::optional<std::string> ClipboardText() override {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string copy = text;
    SDL_free(text);
    return copy;
  }
};

}  // namespace

std::unique_ptr<ITransferService> CreateWindowTransferService() { return std::make_unique<SdlTransferService>(); }

}  // namespace sh
