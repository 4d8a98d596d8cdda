// The window host's device side: an SDL2 window with a GL 3.3 core context, the mouse (or
// the first finger) as the one touch the game knows, lifecycle events, the GL renderer,
// sound on SDL's own audio device and PNG screenshots. Frames are paced to the display's
// refresh rate, and a minimised or hidden window draws nothing while the game goes on ticking.
// The browser build runs the same file on SDL2's Emscripten video, with a WebGL 2 canvas.
#include <SDL.h>
#include <SDL_ttf.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <SDL_syswm.h>
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

#include "platform/audio/SoundSource.h"
#include "platform/audio/sdl/MixerSoundSource.h"
#include "platform/engine/DebugLog.h"
#include "platform/host/HostBackend.h"
#include "platform/host/window/FramePacer.h"
#include "platform/host/window/HeapPolicy.h"
#include "platform/render/AppIcon.h"
#include "platform/render/gl/GlRenderer.h"

// Screenshots are the only user of the writer; compiled here, private to this file.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace sh {
namespace {

// Raw pointer events in arrival order. The game sees one touch state per frame, so a press
// and release within one frame still reach it as Began, then Ended on the next frame.
struct PointerEvent {
  enum class Kind { Down, Move, Up } kind;
  Vec2 position;
};

class WindowBackend final : public IHostBackend {
 public:
  ~WindowBackend() override;
  bool Open(const WindowOptions& options, std::string& error);

  Vec2 ScreenSize() const override { return drawable_; }
  HostEvents PollEvents(Input& input) override;
  double NextFrameDelta() override;
  void Present(const Scene& scene) override;
  bool SaveScreenshot(const std::string& path) override;
  void SetRenderQuality(QualityLevel level) override { renderer_->SetQuality(level); }
  void SetBatterySaver(bool on) override { batterySaver_ = on; }
  void SceneReplaced() override {
    if (renderer_) renderer_->RedrawAll();
  }
  ISoundSource& Sound() override { return *sound_; }
  bool HasWindow() const override { return true; }
  Vec2 WindowSize() const override { return windowSize_; }
  ShownFrames Shown() const override { return shown_; }
  bool FrameDue() const override;
  float ViewScale() const override { return renderer_->Stats().scale; }
  void ShowStartupProblem(const std::string& message) override {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Spoolhaven", message.c_str(), window_);
  }

 private:
  void Handle(const SDL_Event& e, Input& input, HostEvents& events);
  void HandleWindow(const SDL_WindowEvent& e, HostEvents& events);
  void EmitTouch(Input& input);
  void UpdateSize();
  void SetIcon();
  static void LimitSoftwareRendererThreads();
  bool FindCopySubBuffer();
  void Show();
  Vec2 FromWindow(int x, int y) const;
  bool Paused() const { return minimised_ || !focused_ || background_; }
  bool Unseen() const { return minimised_ || hidden_ || background_; }
  double Seconds() const;

  bool video_ = false;
  bool ttf_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<ISoundSource> sound_;

  Vec2 drawable_{0};
  Vec2 windowSize_{1};
  Uint64 lastCounter_ = 0;
  bool minimised_ = false, focused_ = true, background_ = false, hidden_ = false;
  FramePacer pacer_{1.0 / 60.0};
  // The free heap goes back after the first frames, then once a second whatever the rate.
  static constexpr uint64_t kReturnHeapAfter = 30;  // frames
  static constexpr double kReturnHeapEvery = 1.0;   // seconds
  uint64_t drawn_ = 0;
  ShownFrames shown_;
  double heapReturned_ = 0.0;
  double frameInterval_ = 1.0 / 60.0;
  // The battery saver: after this long without a touch, a key or the window coming to the
  // front, frames come at the slower rate until the next one.
  static constexpr double kIdleAfterSeconds = 10.0;
  static constexpr double kIdleInterval = 1.0 / 20.0;
  bool batterySaver_ = false;
  double lastInput_ = 0.0;
  double lastPresent_ = -1.0;  // when the last frame began to be presented

  // GLX_MESA_copy_sub_buffer, where a software renderer offers it: the frame is drawn into
  // the back buffer where it changed and only those parts are copied to the window.
  using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
  CopySubBuffer copySubBuffer_ = nullptr;
  void* x11Display_ = nullptr;
  unsigned long x11Window_ = 0;
  std::vector<GlRenderer::Rect> changed_;
  // The X server resizes a window after SDL has taken the new size, and the driver's back
  // buffer follows the server's: a copy of parts waits until the size has held a few frames.
  Vec2 shownSize_{0};
  int sizeHeldFrames_ = 0;

  std::deque<PointerEvent> pointer_;
  bool mouseDown_ = false;
  bool fingerActive_ = false;
  SDL_FingerID finger_ = 0;
  bool touching_ = false;  // the game has seen Began and not yet Ended
  Vec2 reported_{0};
};

WindowBackend::~WindowBackend() {
  // The renderer frees GL objects, so it goes while its context is still current.
  if (context_) SDL_GL_MakeCurrent(window_, context_);
  renderer_.reset();
  sound_.reset();
  if (ttf_) TTF_Quit();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool WindowBackend::Open(const WindowOptions& options, std::string& error) {
  // Each finger and the mouse arrive once, as themselves; we merge them into one touch.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, options.title.c_str());
  UseReturningHeap();
  LimitSoftwareRendererThreads();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("display: ") + SDL_GetError();
    return false;
  }
  video_ = true;
#ifdef __EMSCRIPTEN__
  // In a page the context is WebGL 2, which SDL asks for as GLES 3.0; the canvas follows the
  // page's layout (the window is resizable) at the screen's pixel density (high-DPI allowed).
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The frame is drawn (multisampled, with depth) offscreen and only copied to the window.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(options.width, 1), std::max(options.height, 1),
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = std::string("window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, std::min(options.minWidth, std::max(options.width, 1)),
                           std::min(options.minHeight, std::max(options.height, 1)));
  SetIcon();
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
#ifndef __EMSCRIPTEN__
  // A page's frames follow the browser's refresh already.
  if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
#endif

  if (TTF_Init() == 0)
    ttf_ = true;
  else
    DebugLog::Log(std::string("window: SDL_ttf: ") + TTF_GetError());
  GlRendererOptions render;
  render.quality = options.quality;
  render.programCacheFolder = options.programCacheFolder;
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  const double refresh =
      display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
          ? mode.refresh_rate
          : 60.0;
  // The quality is fitted to the display's interval whatever the cap, so a cap above the
  // refresh rate measures what the same frames cost drawn back to back.
  render.frameBudgetSeconds = FramePacer(1.0 / refresh).Interval();
#ifdef __EMSCRIPTEN__
  // In a page the drawing happens in the browser's GPU process after the frame callback has
  // returned; what the page's frames cost shows only in how far apart they come.
  render.pacedByDisplay = true;
  render.copyByDrawing = true;
#endif
  pacer_ = FramePacer(options.maxFps > 0 ? 1.0 / options.maxFps : 1.0 / refresh);
  frameInterval_ = pacer_.Interval();
  lastInput_ = Seconds();
  render.drawIntoWindow = FindCopySubBuffer();
  renderer_ = GlRenderer::Create(render, error);
  if (!renderer_) {
    error = "OpenGL: " + error;
    return false;
  }
  std::string soundError;
  sound_ = CreateMixerSoundSource(soundError);
  if (!sound_) {
    DebugLog::Log("window: no sound (" + soundError + ")");
    sound_ = std::make_unique<NullSoundSource>();
  }
  UpdateSize();
  return true;
}

// Mesa's software rasteriser (llvmpipe) draws with as many threads as the process may use
// cores: on a desktop of 16 that is 16 threads woken for every pass of every frame, whose
// hand-offs cost more CPU than the small parts of the screen a frame redraws. Two threads
// keep a frame within the display interval at the automatic quality; a player who set
// LP_NUM_THREADS keeps theirs. It is read when the driver loads, which the window's
// creation may already do.
void WindowBackend::LimitSoftwareRendererThreads() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (std::getenv("LP_NUM_THREADS")) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 2;
  setenv("LP_NUM_THREADS", std::to_string(std::clamp(cores, 1, 2)).c_str(), 0);
#endif
}

// A software renderer draws the window's back buffer on the CPU and copies it to the window
// at each swap: a full-screen copy even when a frame changed only the printer heads, and the
// back buffer's pixels are not promised after it (buffer age reports 0 under Xvfb). Mesa's
// GLX_MESA_copy_sub_buffer copies the parts asked for and leaves the back buffer as it is,
// so the renderer can draw only what changed straight into it. A GPU keeps swapping (the
// copy is not synchronised with the display). SPOOLHAVEN_SWAP_WHOLE=1 turns it off (for
// measuring what it buys).
bool WindowBackend::FindCopySubBuffer() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (std::getenv("SPOOLHAVEN_SWAP_WHOLE")) return false;
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer || !IsSoftwareRenderer(renderer)) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  using QueryExtensions = const char* (*)(void* display, int screen);
  const auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  if (!query) return false;
  const char* extensions = query(info.info.x11.display, DefaultScreen(info.info.x11.display));
  if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) return false;
  copySubBuffer_ = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  if (!copySubBuffer_) return false;
  x11Display_ = info.info.x11.display;
  x11Window_ = info.info.x11.window;
  return true;
#else
  return false;
#endif
}

// Puts the frame just drawn on screen: the parts it changed, or all of it.
void WindowBackend::Show() {
  if (!copySubBuffer_) {
    SDL_GL_SwapWindow(window_);
    return;
  }
  if (drawable_ != shownSize_) {
    shownSize_ = drawable_;
    sizeHeldFrames_ = 0;
  }
  if (++sizeHeldFrames_ <= 3) {
    // A swap sizes itself; the back buffer is not promised after it, so the next frame is
    // drawn whole.
    SDL_GL_SwapWindow(window_);
    renderer_->RedrawAll();
    return;
  }
  if (!renderer_->ChangedRects(changed_))
    changed_.assign(1, {0, 0, static_cast<int>(drawable_.x), static_cast<int>(drawable_.y)});
  for (const GlRenderer::Rect& r : changed_)
    copySubBuffer_(x11Display_, x11Window_, r.x, r.y, r.width, r.height);
}

// The task bar and the window switcher show the same spool as the desktop's menu.
void WindowBackend::SetIcon() {
  const PicturePtr icon = PaintAppIcon(64);
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon->rgba.data()), icon->width, icon->height,
                                         32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return DebugLog::Log(std::string("window: no icon: ") + SDL_GetError());
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

void WindowBackend::UpdateSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  drawable_ = Vec2(w, h);
  SDL_GetWindowSize(window_, &w, &h);
  windowSize_ = Vec2(std::max(w, 1), std::max(h, 1));
}

// Mouse coordinates come in window units, which differ from pixels on high-DPI screens.
Vec2 WindowBackend::FromWindow(int x, int y) const { return Vec2(x, y) * (drawable_ / windowSize_); }

HostEvents WindowBackend::PollEvents(Input& input) {
  HostEvents events;
  input.backPressed = false;
  const bool wasPaused = Paused();
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e, input, events);
  UpdateSize();
  input.screenSize = drawable_;
  input.pixelsPerPoint = drawable_.x / windowSize_.x;
  EmitTouch(input);
  // Only a change counts: losing and regaining focus within one frame is no trip away.
  if (Paused() != wasPaused) (Paused() ? events.pause : events.resume) = true;
  return events;
}

void WindowBackend::Handle(const SDL_Event& e, Input& input, HostEvents& events) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_WINDOWEVENT:
      lastInput_ = Seconds();
      break;
    default:
      break;
  }
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      events.quit = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      background_ = true;
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      background_ = false;
      break;
    case SDL_WINDOWEVENT:
      HandleWindow(e.window, events);
      break;
    case SDL_KEYDOWN:
      if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK ||
                            e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
        input.backPressed = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID || fingerActive_) break;
      mouseDown_ = true;
      pointer_.push_back({PointerEvent::Kind::Down, FromWindow(e.button.x, e.button.y)});
      break;
    case SDL_MOUSEMOTION:
      if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
        pointer_.push_back({PointerEvent::Kind::Move, FromWindow(e.motion.x, e.motion.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      pointer_.push_back({PointerEvent::Kind::Up, FromWindow(e.button.x, e.button.y)});
      break;
    case SDL_FINGERDOWN:
      if (fingerActive_ || mouseDown_) break;
      fingerActive_ = true;
      finger_ = e.tfinger.fingerId;
      pointer_.push_back({PointerEvent::Kind::Down, Vec2(e.tfinger.x, e.tfinger.y) * drawable_});
      break;
    case SDL_FINGERMOTION:
      if (fingerActive_ && e.tfinger.fingerId == finger_)
        pointer_.push_back({PointerEvent::Kind::Move, Vec2(e.tfinger.x, e.tfinger.y) * drawable_});
      break;
    case SDL_FINGERUP:
      if (!fingerActive_ || e.tfinger.fingerId != finger_) break;
      fingerActive_ = false;
      pointer_.push_back({PointerEvent::Kind::Up, Vec2(e.tfinger.x, e.tfinger.y) * drawable_});
      break;
    default:
      break;
  }
}

void WindowBackend::HandleWindow(const SDL_WindowEvent& e, HostEvents& events) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      events.quit = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimised_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimised_ = false;
      if (renderer_) renderer_->RedrawAll();
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      hidden_ = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
      hidden_ = false;
      // What the window showed may be gone; the next frame is swapped in whole.
      if (renderer_) renderer_->RedrawAll();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      UpdateSize();
      break;
    default:
      break;
  }
}

void WindowBackend::EmitTouch(Input& input) {
  auto emit = [&](TouchPhase phase, Vec2 position) {
    input.touchCount = 1;
    input.touches[0].phase = phase;
    input.touches[0].deltaPosition = phase == TouchPhase::Began ? Vec2(0) : position - reported_;
    input.touches[0].position = position;
    reported_ = position;
  };
  if (!touching_) {
    // Motion or a release without a press the game saw belongs to no gesture.
    while (!pointer_.empty() && pointer_.front().kind != PointerEvent::Kind::Down) pointer_.pop_front();
    if (pointer_.empty()) {
      input.touchCount = 0;
      return;
    }
    touching_ = true;
    emit(TouchPhase::Began, pointer_.front().position);
    pointer_.pop_front();
    return;
  }
  bool moved = false;
  Vec2 position = reported_;
  while (!pointer_.empty() && pointer_.front().kind == PointerEvent::Kind::Move) {
    position = pointer_.front().position;
    pointer_.pop_front();
    moved = true;
  }
  if (moved) {
    emit(TouchPhase::Moved, position);
    return;
  }
  if (pointer_.empty()) {
    emit(TouchPhase::Stationary, reported_);
    return;
  }
  // A release, or a new press whose release went missing: either way this gesture ends.
  const PointerEvent next = pointer_.front();
  if (next.kind == PointerEvent::Kind::Up) pointer_.pop_front();
  touching_ = false;
  emit(TouchPhase::Ended, next.kind == PointerEvent::Kind::Up ? next.position : reported_);
}

double WindowBackend::NextFrameDelta() {
  const Uint64 now = SDL_GetPerformanceCounter();
  const double seconds = lastCounter_ ? static_cast<double>(now - lastCounter_) /
                                            static_cast<double>(SDL_GetPerformanceFrequency())
                                      : 1.0 / 60.0;
  lastCounter_ = now;
  return std::max(seconds, 0.0);
}

double WindowBackend::Seconds() const {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

void WindowBackend::Present(const Scene& scene) {
  if (Unseen()) {
    // Nobody sees the frame: no drawing, and the loop waits for the platform (up to a few
    // frames) instead of spinning. Game time still follows real time. (A page returns to the
    // browser instead, which runs no frames for a hidden tab.)
#ifndef __EMSCRIPTEN__
    SDL_WaitEventTimeout(nullptr, 100);
#endif
    return;
  }
  UpdateSize();
#ifdef __EMSCRIPTEN__
  {
    const double now = Seconds();
    if (lastPresent_ >= 0.0) renderer_->FrameInterval(now - lastPresent_);
    lastPresent_ = now;
  }
#endif
  // A frame that would show the same picture is neither drawn nor swapped: the window keeps
  // the last one.
  const bool drawn = renderer_->Render(scene, static_cast<int>(drawable_.x), static_cast<int>(drawable_.y));
#ifndef __EMSCRIPTEN__
  // Without vertical sync the frame is put on screen at the next interval, as a display's
  // refresh would take it: a frame drawn in part comes out early and a whole one late, and
  // shown as soon as drawn the gaps between them would wander by that much. The drawing is
  // handed to the rasteriser's threads first, so it goes on during the wait. (The browser
  // paces a page's frames itself; a wait there would stall the page.)
  if (drawn) renderer_->Flush();
  const bool idle = batterySaver_ && Seconds() - lastInput_ > kIdleAfterSeconds;
  pacer_.SetInterval(idle ? std::max(kIdleInterval, frameInterval_) : frameInterval_);
  if (const double wait = pacer_.WaitToShow(Seconds()); wait > 0.0) {
    if (idle)
      // Any event ends the wait: the frame that answers a touch comes at once.
      SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(wait * 1000.0)));
    else
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
#endif
  if (drawn) {
    Show();
    shown_ = {shown_.count + 1, std::chrono::steady_clock::now()};
  }
  // The first frames leave the start-up's and the driver's compiling behind as free heap, and
  // the driver's blocks of each frame, freed in another order than made, leave holes.
  const double now = Seconds();
  if (++drawn_ == kReturnHeapAfter ||
      (drawn_ > kReturnHeapAfter && now - heapReturned_ >= kReturnHeapEvery)) {
    ReturnFreeHeap();
    heapReturned_ = now;
  }
}

// The page's battery saver: the browser calls the page at its own rate, and a frame left
// out costs nothing. After a while untouched, frames come at the saver's rate, but any event
// waiting (a touch, a key) makes the next one due at once.
bool WindowBackend::FrameDue() const {
#ifdef __EMSCRIPTEN__
  const double now = Seconds();
  if (!batterySaver_ || now - lastInput_ <= kIdleAfterSeconds || lastPresent_ < 0.0) return true;
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
  // A few milliseconds early still counts: the page's frames do not land on the interval.
  return now - lastPresent_ >= kIdleInterval - 0.004;
#else
  return true;
#endif
}

bool WindowBackend::SaveScreenshot(const std::string& path) {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  if (!renderer_->ReadPixels(rgba, width, height)) {
    DebugLog::Log("screenshot: no frame has been drawn yet");
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    DebugLog::Log("screenshot: cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<IHostBackend> CreateWindowBackend(const WindowOptions& options, std::string& error) {
  auto backend = std::make_unique<WindowBackend>();
  if (!backend->Open(options, error)) return nullptr;
  error.clear();
  return backend;
}

}  // namespace sh
