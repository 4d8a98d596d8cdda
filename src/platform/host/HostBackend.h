#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/render/RenderQuality.h"

namespace sh {

class Scene;
class ISoundSource;

// What the platform reported since the last poll.
struct HostEvents {
  bool quit = false;    // the window was closed
  bool pause = false;   // the app went to the background (minimised, focus lost)
  bool resume = false;  // the app came back
};

// The device side of a host: window or none, input, frame timing, drawing and sound.
// The main loop (GameSession) is the same for every backend.
class IHostBackend {
 public:
  virtual ~IHostBackend() = default;
  // Screen size in pixels.
  virtual Vec2 ScreenSize() const = 0;
  // Pumps the platform's events: fills this frame's touches (the mouse is one finger) and
  // the back key into `input`, and reports lifecycle changes.
  virtual HostEvents PollEvents(Input& input) = 0;
  // Real seconds since the previous frame (the headless backend: a fixed 1/60).
  virtual double NextFrameDelta() = 0;
  // Draws the scene and shows it (a window shows nothing new when the picture is the same).
  virtual void Present(const Scene& scene) = 0;
  // Frames put on screen so far, and when the last one was (a host without a screen counts
  // every frame it was asked to present).
  struct ShownFrames {
    uint64_t count = 0;
    std::chrono::steady_clock::time_point last{};
  };
  virtual ShownFrames Shown() const = 0;
  // False when the next frame may be left out (a page's battery saver: the browser's frame
  // callback comes at the display's rate whatever the game wants); a desktop window waits
  // inside Present instead.
  virtual bool FrameDue() const { return true; }
  // The 3D view's resolution as a fraction of the screen's in the last frame drawn (for the
  // benchmarks' figures); 1 without a renderer.
  virtual float ViewScale() const { return 1.0f; }
  // Writes the last presented frame as PNG; false (with a message in the debug log) on failure.
  virtual bool SaveScreenshot(const std::string& path) = 0;
  virtual ISoundSource& Sound() = 0;
  // True for a backend with a real window.
  virtual bool HasWindow() const = 0;
  // The window's size in window units (what --width and --height ask for); zero without one.
  virtual Vec2 WindowSize() const { return Vec2(0); }
  // Forces a quality level of drawing from the next frame (a backend that draws nothing
  // ignores it).
  virtual void SetRenderQuality(QualityLevel) {}
  // The player's battery saver: a window left untouched for a while draws fewer frames.
  virtual void SetBatterySaver(bool) {}
  // The scene was replaced by a new one (the game reopened from its files): nothing drawn
  // before may be taken as standing, the next frame is drawn whole.
  virtual void SceneReplaced() {}
  // Tells a player who started the game from a menu why it stops before it starts (another
  // game holds its data folder), over its window, and waits until it is read. Without a
  // window: nothing; the command line says it.
  virtual void ShowStartupProblem(const std::string& /*message*/) {}
};

struct WindowOptions {
  int width = 540;
  int height = 960;
  std::string title = "Spoolhaven";
  bool vsync = true;
  // The window cannot be made smaller than this by hand (nor than the size asked for): below
  // it the upright layout's buttons stop being tappable.
  int minWidth = 270;
  int minHeight = 480;
  QualityLevel quality = QualityLevel::Auto;
  // Frames a second at most; 0 paces frames to the display's refresh rate. The automatic
  // quality still fits its frame budget to the display.
  int maxFps = 0;
  // Where the renderer keeps its compiled programs between runs; empty keeps none.
  std::string programCacheFolder;
};

// The SDL2 + OpenGL window backend; null with `error` set when no window can be opened.
std::unique_ptr<IHostBackend> CreateWindowBackend(const WindowOptions& options, std::string& error);

}  // namespace sh
