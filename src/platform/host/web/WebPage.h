#pragma once
// What the browser build needs from its page beyond the window host: the browser's frame
// loop, the phone's back gesture as the back key, and news for the page's own script.
// The window host (SDL2 on Emscripten) draws, reads touches and the mouse, and plays sound.
#include <string>

namespace sh {

// Calls `frame(arg)` once per browser frame from now on; returns at once, the browser's event
// loop calls. No frame runs while the tab is hidden.
void RunPageFrames(void (*frame)(void* arg), void* arg);

// Stops the frames (the game was closed).
void StopPageFrames();

// Queues a press of the back key, as a phone's back gesture or button delivers it.
void PushBackKey();

// Tells the page's script `what` happened (`Module.onGameEvent(what, detail)` when the page
// defines it): "first-frame" once the first frame is drawn, "script-done" at a script's end.
void TellPage(const std::string& what, const std::string& detail = "");

}  // namespace sh
