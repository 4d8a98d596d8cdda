// The desktop window's clipboard, through SDL (whose video part the window host has started),
// and its way to take a file: a save file dropped on the window (or a code dragged there as
// text) is handed in, as the page's file picker does, and the game shows its preview.
#include <SDL.h>

#include "platform/engine/DebugLog.h"
#include "platform/services/TransferService.h"
#include "platform/storage/FileSystem.h"

namespace sh {
namespace {

// Beyond any save code; the game itself refuses a text over its own limit.
constexpr size_t kMaxDroppedBytes = 16u << 20;

class SdlTransferService final : public MemoryTransferService {
 public:
  SdlTransferService() { SDL_AddEventWatch(&SdlTransferService::Watch, this); }
  ~SdlTransferService() override { SDL_DelEventWatch(&SdlTransferService::Watch, this); }
  SdlTransferService(const SdlTransferService&) = delete;
  SdlTransferService& operator=(const SdlTransferService&) = delete;

  bool CopyText(const std::string& text) override { return SDL_SetClipboardText(text.c_str()) == 0; }
  std::optional<std::string> ClipboardText() override {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string copy = text;
    SDL_free(text);
    return copy;
  }

 private:
  // Sees every event as it is queued. The window host reads no drop events, so this is the
  // only reader of their text and frees it (SDL leaves that to the application).
  static int SDLCALL Watch(void* self, SDL_Event* event) {
    if ((event->type != SDL_DROPFILE && event->type != SDL_DROPTEXT) || !event->drop.file) return 0;
    static_cast<SdlTransferService*>(self)->Dropped(event->type == SDL_DROPFILE, event->drop.file);
    SDL_free(event->drop.file);
    event->drop.file = nullptr;
    return 0;
  }

  void Dropped(bool isFile, const char* what) {
    if (!isFile) return HandIn(what);
    FileRead read = ReadRetrying(RealFileSystem(), what, kMaxDroppedBytes);
    // A text past the game's limit has it say that the file is too large.
    if (read.error == ReadError::TooLarge) return HandIn(std::string(kMaxDroppedBytes, ' '));
    if (!read.content) {
      DebugLog::Log(std::string("A file dropped on the window could not be read: ") +
                    (read.message.empty() ? what : read.message));
      // The game answers an empty text that there is no code to import.
      return HandIn("");
    }
    HandIn(std::move(*read.content));
  }
};

}  // namespace

std::unique_ptr<ITransferService> CreateWindowTransferService() { return std::make_unique<SdlTransferService>(); }

}  // namespace sh
