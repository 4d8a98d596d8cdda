#include "platform/host/web/WebPage.h"

#include <SDL.h>
#include <emscripten.h>

namespace sh {

void RunPageFrames(void (*frame)(void* arg), void* arg) {
  // 0: at the browser's refresh rate (requestAnimationFrame); false: do not block here.
  emscripten_set_main_loop_arg(frame, arg, 0, false);
}

void StopPageFrames() { emscripten_cancel_main_loop(); }

void PushBackKey() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_AC_BACK;
  e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  SDL_PushEvent(&e);
}

// clang-format off
EM_JS(void, JsTellPage, (const char* what, const char* detail), {
  if (Module.onGameEvent) Module.onGameEvent(UTF8ToString(what), UTF8ToString(detail));
});
// clang-format on

void TellPage(const std::string& what, const std::string& detail) {
  JsTellPage(what.c_str(), detail.c_str());
}

}  // namespace sh
