// One frame: mesh icons that are still missing are drawn into their textures; the UI is
// looked over for opaque rectangles that hide what lies under them; the shadow map is drawn
// from the light; the 3D view is drawn into its own target (multisampled, and smaller than
// the screen when the quality asks for it), resolved and scaled into the frame target; the
// UI is drawn on top at full resolution; the frame target (what ReadPixels reads) is copied
// to the window. Each pass draws only where the frame differs from the last one
// (GlChanges.cpp), and a frame that is the same picture is not drawn at all. The passes
// live in units of their own, listed in GlRendererState.h.
#include "platform/render/gl/GlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/gl/GlRendererState.h"

namespace sh {

using namespace gl;

bool GlRenderer::State::Init(std::string& error) {
  const bool es = !GlIsDesktop();
  const int version = GlVersion();
  if ((!es && version < 33) || (es && version < 30)) {
    error = "OpenGL 3.3 or OpenGL ES 3.0 is needed, the context offers " + std::to_string(version / 10) +
            "." + std::to_string(version % 10);
    return false;
  }
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  softwareRenderer = renderer && IsSoftwareRenderer(renderer);
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);

  glGenVertexArrays(1, &emptyVao);
  glGenVertexArrays(1, &uiVao);
  glBindVertexArray(uiVao);
  glGenBuffers(1, &uiVbo);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glGenBuffers(1, &uiIbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  struct Attribute {
    int components;
    size_t offset;
  };
  const Attribute attributes[] = {{2, offsetof(UiVertex, position)}, {2, offsetof(UiVertex, local)},
                                  {2, offsetof(UiVertex, size)},     {2, offsetof(UiVertex, uv)},
                                  {4, offsetof(UiVertex, color)},    {4, offsetof(UiVertex, shape)}};
  for (GLuint i = 0; i < std::size(attributes); ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, attributes[i].components, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<const void*>(attributes[i].offset));
  }
  glBindVertexArray(0);

  glGenFramebuffers(1, &shadowFbo);
  glGenFramebuffers(1, &iconResolveFbo);
  if (!ApplyQuality(options.quality, error)) return false;
  if (!TTF_WasInit() && TTF_Init() != 0) DebugLog::Log(std::string("GlRenderer: SDL_ttf: ") + TTF_GetError());
  return true;
}

void GlRenderer::State::EnsureShadowMap(int size) {
  size = size > 0 ? std::clamp(size, 256, static_cast<int>(maxTexture)) : 0;
  if (size == shadowSize) return;
  if (shadowTexture) glDeleteTextures(1, &shadowTexture);
  shadowTexture = 0;
  shadowSize = size;
  if (!size) return;
  glGenTextures(1, &shadowTexture);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
               nullptr);
  // Linear filtering with depth comparison: each lookup is a 2x2 percentage-closer filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::State::ApplyQuality(QualityLevel wanted, std::string& error) {
  QualitySettings next = SettingsFor(wanted, softwareRenderer);
  // Auto on a GPU that could not keep up even at its smallest scale gave up a level or two.
  if (wanted == QualityLevel::Auto && !softwareRenderer && autoStepsDown > 0) {
    const float minScale = next.minScale;
    next = SettingsFor(autoStepsDown > 1 ? QualityLevel::Low : QualityLevel::Medium, false);
    next.minScale = std::min(next.minScale, minScale);
  }
  next.msaaSamples = std::min(next.msaaSamples, maxSamples);
  if (options.fixedScale > 0.0f) next.minScale = next.maxScale = std::clamp(options.fixedScale, 0.25f, 1.0f);
  if (next.shadowTaps != programTaps || !programs.ui[0].id) {
    Programs built;
    if (!built.Build(next.shadowTaps, options.programCacheFolder, error)) {
      built.Release();
      return false;
    }
    programs.Release();
    programs = built;
    programTaps = next.shadowTaps;
  }
  level = wanted;
  quality = next;
  // A map that follows the view is sized by the first frame that draws it; made here at
  // its largest, it would only be freed again.
  if (!quality.shadowFollowsView) EnsureShadowMap(quality.shadowMapSize);
  // A software renderer settles at the bottom of the range within its first windows of
  // frames; starting there spares those frames full-size targets and shadow map (4 MB at
  // 540 x 960, most of the start-up's peak), and fast frames still raise the view.
  scaler = ResolutionScaler(quality.minScale, quality.maxScale, options.frameBudgetSeconds,
                            wanted == QualityLevel::Auto && softwareRenderer);
  return true;
}

void GlRenderer::State::Shutdown() {
  for (auto& [id, m] : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [key, t] : pictures) glDeleteTextures(1, &t.id);
  for (auto& [key, t] : texts) FreeText(t);
  textAtlas.Release();
  if (TTF_WasInit())
    for (auto& [key, f] : fonts)
      if (f.font) TTF_CloseFont(f.font);
  for (Target* t : {&scene3d, &resolved3d, &frame, &icon}) t->Release();
  glDeleteFramebuffers(1, &iconResolveFbo);
  glDeleteFramebuffers(1, &shadowFbo);
  if (shadowTexture) glDeleteTextures(1, &shadowTexture);
  glDeleteVertexArrays(1, &emptyVao);
  glDeleteVertexArrays(1, &uiVao);
  glDeleteBuffers(1, &uiVbo);
  glDeleteBuffers(1, &uiIbo);
  programs.Release();
}

GlRenderer::GlRenderer(std::unique_ptr<State> state) : state_(std::move(state)) {}

GlRenderer::~GlRenderer() { state_->Shutdown(); }

std::unique_ptr<GlRenderer> GlRenderer::Create(const GlRendererOptions& options, std::string& error) {
  auto state = std::make_unique<State>();
  state->options = options;
  if (!state->Init(error)) {
    state->Shutdown();
    return nullptr;
  }
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(state)));
}

namespace {

const Camera* ActiveCamera(const Scene& scene) {
  for (const Camera* c : scene.FindObjectsOfType<Camera>())
    if (c->IsActiveAndEnabled()) return c;
  return nullptr;
}

FrameLight SceneLight(const Scene& scene) {
  FrameLight light;
  const Light* found = nullptr;
  for (const Light* l : scene.FindObjectsOfType<Light>())
    if (l->IsActiveAndEnabled()) {
      found = l;
      break;
    }
  Color color(1.0f), ambient(0.35f, 0.37f, 0.42f, 1.0f);
  float intensity = 1.0f;
  if (found) {
    const Vec3 d = found->Owner().WorldRotation() * Vec3(0, 0, -1);
    if (glm::length(d) > 1e-6f) light.direction = glm::normalize(d);
    color = found->color;
    intensity = std::isfinite(found->intensity) ? std::max(found->intensity, 0.0f) : 1.0f;
    ambient = found->ambient;
  }
  light.direction = glm::normalize(light.direction);
  light.color = ToLinear(color) * intensity;
  // The hemisphere: the ambient colour from above, a warmer, darker bounce from below.
  light.sky = ToLinear(ambient) * 2.0f;
  light.ground = light.sky * Vec3(0.7f, 0.64f, 0.58f);
  return light;
}

FrameView ViewOf(const Camera* camera, int width, int height) {
  FrameView v;
  if (!camera) return v;
  const SceneObject& o = camera->Owner();
  v.has3d = true;
  v.clear = camera->clearColor;
  v.eye = o.WorldPosition();
  v.view = camera->View();
  v.nearPlane = camera->NearClip();
  v.farPlane = camera->FarClip();
  v.projection = camera->Projection(static_cast<float>(width) / static_cast<float>(height));
  v.viewProjection = v.projection * v.view;
  return v;
}

}  // namespace

namespace {

// A screen rectangle (y down) as GL's scissor box (y up) of a target `scale` times the screen;
// returns the box it set.
PixelBox Scissor(const PixelBox& b, int screenHeight, float scaleX, float scaleY, int targetWidth,
                 int targetHeight, int grow) {
  const int x0 = std::max(0, static_cast<int>(std::floor(b.x0 * scaleX)) - grow);
  const int x1 = std::min(targetWidth, static_cast<int>(std::ceil(b.x1 * scaleX)) + grow);
  const int y0 = std::max(0, static_cast<int>(std::floor((screenHeight - b.y1) * scaleY)) - grow);
  const int y1 = std::min(targetHeight, static_cast<int>(std::ceil((screenHeight - b.y0) * scaleY)) + grow);
  glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
  return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(std::max(x1, x0)),
          static_cast<float>(std::max(y1, y0))};
}

}  // namespace

bool GlRenderer::Render(const Scene& scene, int width, int height) {
  State& s = *state_;
  if (width <= 0 || height <= 0) return false;
  const double start = s.Clock();
  ++s.frameNumber;
  s.stats.drawCalls = 0;
  s.stats.culled = s.stats.shadowCasters = 0;
  const FrameLight light = SceneLight(scene);
  const std::vector<UiDrawItem> items = ui::CollectDrawList(scene);
  // Mesh icons switch the target, so every missing one is drawn before the frame begins.
  for (const UiDrawItem& item : items)
    if (item.kind == UiDrawItem::Kind::Image && item.picture && item.picture->iconMesh)
      s.PictureFor(item.picture, light);
  if (s.icon.fbo) {
    // Each icon is drawn once; its multisampled target (2 MB at 256 texels) and the program
    // without shadows that drew it wait for the next new icon.
    s.icon.Release();
    s.programs.ReleaseWithoutShadows();
  }
  const bool covered = s.FindCovered(items, width, height);

  // The frame target has a depth buffer only while the 3D view is drawn straight into it.
  const bool intoWindow = s.options.drawIntoWindow;
  if (intoWindow) {
    s.frame.Release();
    if (width != s.windowWidth || height != s.windowHeight) s.redrawAll = true;  // a new back buffer
    s.windowWidth = width;
    s.windowHeight = height;
  } else {
    s.frame.Ensure(width, height, 0, s.frame.depth != 0, s.options.copyByDrawing);
  }
  s.opaque.clear();
  s.transparent.clear();
  FrameKey key;
  key.width = width;
  key.height = height;
  key.covered = covered;
  key.programTaps = s.programTaps;
  key.light = light;
  FrameView view;
  Mat4 lightViewProjection(1.0f);
  int w = width, h = height;
  if (!covered) {
    view = ViewOf(ActiveCamera(scene), width, height);
    if (view.has3d) s.Gather(scene, view);
    s.scale = s.quality.minScale < s.quality.maxScale ? s.scaler.Scale() : s.quality.maxScale;
    w = std::max(1, static_cast<int>(std::lround(width * s.scale)));
    h = std::max(1, static_cast<int>(std::lround(height * s.scale)));
    if (s.quality.shadowFollowsView && s.quality.shadowMapSize > 0) {
      int size = 256;
      while (size < std::max(w, h) && size < s.quality.shadowMapSize) size *= 2;
      s.EnsureShadowMap(std::min(size, s.quality.shadowMapSize));
    }
    key.shadows = s.FitShadow(view, light.direction, lightViewProjection);
    key.castersLeftOut = key.shadows ? s.castersLeftOut : 0;
    if (key.shadows) {
      key.seenLo = s.seenLightLo;
      key.seenHi = s.seenLightHi;
    }
    key.has3d = view.has3d;
    key.samples = view.has3d ? s.quality.msaaSamples : 0;
    key.width3d = w;
    key.height3d = h;
    key.shadowSize = s.shadowSize;
    key.viewProjection = view.viewProjection;
    key.lightViewProjection = lightViewProjection;
    key.eye = view.eye;
    key.clear = view.clear;
  }
  s.BuildUi(items, light);
  bool part = s.FindChanges(key, view, width, height);
  // A frame that changed in part keeps the map too, but for its changed parts.
  const bool shadowDrawn = part;
  if (part && key.shadows && !s.changedShadow.empty()) {
    // Only the changed parts of the shadow map are drawn again; where the map can be read
    // back, what it held before and holds now tells exactly where its shadows moved.
    const bool read = s.ReadShadowDepths(s.changedShadow, s.shadowBefore);
    s.DrawShadowMap(s.changedShadow, false);
    if (read && s.ReadShadowDepths(s.changedShadow, s.shadowAfter))
      s.NarrowShadowChange(s.shadowBefore, s.shadowAfter, s.changedShadow);
  }
  if (part) {
    s.AddShadowReach(view, width, height);
    part = s.FinishChanges(width, height, w);
    // A scale that can move learns what the resolution costs from whole frames, so every
    // so many frames one that changed is drawn whole.
    constexpr uint64_t kWholeEvery = 15;
    if (part && !s.changedScreen.empty() && s.quality.minScale < s.quality.maxScale &&
        !s.options.pacedByDisplay && s.frameNumber - s.lastWholeFrame >= kWholeEvery) {
      part = false;
      s.changedScreen.clear();
    }
  } else {
    s.uiChanged.clear();
    s.changedScreen.clear();
  }
  s.stats.wholeFrame = !part;
  if (!part) s.lastWholeFrame = s.frameNumber;
  s.stats.changedRects = part ? static_cast<int>(s.changedScreen.size()) : 1;
  float changed = part ? 0.0f : static_cast<float>(width) * static_cast<float>(height);
  for (const PixelBox& b : s.changedScreen) changed += b.Area();
  s.stats.changedFraction = changed / (static_cast<float>(width) * static_cast<float>(height));
  if (part && s.changedScreen.empty()) {
    // The same picture as the last frame: nothing to draw, and nothing to show anew.
    s.Sweep();
    return false;
  }

  // Each pass runs once for the whole frame, or once per changed rectangle with the
  // scissor test keeping it inside (clears and blits obey the scissor too).
  const std::vector<PixelBox> whole(1);
  const std::vector<PixelBox>& rects = part ? s.changedScreen : whole;
  PixelBox scissor;  // the box the current draw is kept inside, when drawn in part
  const auto each = [&](int targetWidth, int targetHeight, int grow, auto&& draw) {
    if (part) glEnable(GL_SCISSOR_TEST);
    for (const PixelBox& b : rects) {
      if (part)
        scissor = Scissor(b, height, static_cast<float>(targetWidth) / static_cast<float>(width),
                          static_cast<float>(targetHeight) / static_cast<float>(height), targetWidth,
                          targetHeight, grow);
      draw();
    }
    glDisable(GL_SCISSOR_TEST);
  };
  if (!covered) {
    const bool shadows = key.shadows;
    if (shadows && !shadowDrawn) s.DrawShadowMap(s.changedShadow, true);
    const int samples = key.samples;
    if (part) s.PlaceOnScreen(view, w, h);
    const auto scene3d = [&] {
      s.DrawScene(view, light, lightViewProjection, shadows, w, h, part ? &scissor : nullptr);
    };
    if (samples <= 1 && w == width && h == height && !intoWindow) {
      // Nothing to resolve or scale: the 3D view goes straight into the frame.
      s.scene3d.Release();
      s.resolved3d.Release();
      s.samples3d = 0;
      s.frame.Ensure(width, height, 0, true, s.options.copyByDrawing);
      glBindFramebuffer(GL_FRAMEBUFFER, s.frame.fbo);
      each(width, height, 0, scene3d);
    } else {
      if (!intoWindow) s.frame.Ensure(width, height, 0, false, s.options.copyByDrawing);
      s.scene3d.Ensure(w, h, samples > 1 ? samples : 0, true, s.options.copyByDrawing);
      s.samples3d = s.scene3d.samples;
      glBindFramebuffer(GL_FRAMEBUFFER, s.scene3d.fbo);
      // A pixel of the smaller view reaches a little way about it once scaled up.
      each(w, h, 2, scene3d);
      if (samples > 1 && (w != width || h != height)) {
        // A multisampled target resolves only at its own size; scaling is a second copy.
        s.resolved3d.Ensure(w, h, 0, false, s.options.copyByDrawing);
        each(w, h, 2, [&] { BlitColor(s.scene3d.fbo, s.resolved3d.fbo, w, h, w, h); });
        each(width, height, 0, [&] { s.Copy(s.resolved3d, s.frame.fbo, width, height); });
      } else {
        s.resolved3d.Release();
        each(width, height, 0, [&] { s.Copy(s.scene3d, s.frame.fbo, width, height); });
      }
    }
  }

  glBindFramebuffer(GL_FRAMEBUFFER, s.frame.fbo);  // 0, the window's back buffer, when drawn into it
  glViewport(0, 0, width, height);
  s.UploadUi();
  if (part) {
    // The UI's batches know where their quads lie: each rectangle gets only those that reach it.
    glEnable(GL_SCISSOR_TEST);
    for (const PixelBox& b : rects) {
      Scissor(b, height, 1.0f, 1.0f, width, height, 0);
      s.DrawUiBatches(width, height, &b);
    }
    glDisable(GL_SCISSOR_TEST);
  } else {
    s.DrawUiBatches(width, height, nullptr);
  }

  s.shownRects.clear();
  if (intoWindow) {
    if (part)
      for (const PixelBox& b : rects) {
        // As the scissor boxes of the passes above, in GL's y up.
        const PixelBox box = Scissor(b, height, 1.0f, 1.0f, width, height, 0);
        if (box.Area() > 0) s.shownRects.push_back(box);
      }
    glDisable(GL_SCISSOR_TEST);
  } else {
    s.Copy(s.frame, 0, width, height);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindVertexArray(0);
  s.hasFrame = true;
  s.Sweep();
  if (!part && s.quality.minScale < s.quality.maxScale && !s.options.pacedByDisplay) {
    // The drawing has to be done for its time to count; only a scale that can move needs
    // it, and only a whole frame says what the resolution costs.
    glFinish();
    s.FrameTook(s.Clock() - start);
  }
  return true;
}

void GlRenderer::RedrawAll() { state_->redrawAll = true; }

void GlRenderer::Flush() { glFlush(); }

void GlRenderer::State::Copy(const Target& from, GLuint to, int toWidth, int toHeight) {
  if (!from.texture || !programs.copy.id) {
    BlitColor(from.fbo, to, from.width, from.height, toWidth, toHeight);
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, to);
  glViewport(0, 0, toWidth, toHeight);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  glUseProgram(programs.copy.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, from.texture);
  glUniform1i(programs.copy.texture, 0);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
}

void GlRenderer::FrameInterval(double seconds) {
  State& s = *state_;
  if (!s.options.pacedByDisplay || !(s.quality.minScale < s.quality.maxScale)) return;
  s.scaler.AddInterval(seconds);
  s.StepDownWhenStuck();
}

double GlRenderer::State::Clock() const {
#ifndef __EMSCRIPTEN__
  if (softwareRenderer) {
    // A software renderer draws on the CPU, in threads of this process: what a frame costs
    // is their CPU time, whatever the number of cores it was spread over. (In a page the
    // rasteriser runs in the browser's own process, and wall time is all there is.)
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) == 0)
      return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
#endif
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

bool GlRenderer::ChangedRects(std::vector<Rect>& rects) const {
  const State& s = *state_;
  rects.clear();
  for (const PixelBox& b : s.shownRects)
    rects.push_back({static_cast<int>(b.x0), static_cast<int>(b.y0), static_cast<int>(b.x1 - b.x0),
                     static_cast<int>(b.y1 - b.y0)});
  return !rects.empty();
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  State& s = *state_;
  if (!s.hasFrame) return false;
  const bool intoWindow = s.options.drawIntoWindow;
  width = intoWindow ? s.windowWidth : s.frame.width;
  height = intoWindow ? s.windowHeight : s.frame.height;
  const size_t row = static_cast<size_t>(width) * 4;
  rgba.resize(row * height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.frame.fbo);
  if (intoWindow) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The window's buffer may have no alpha; the frame is opaque either way.
  if (intoWindow)
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  // GL's first row is the bottom one.
  std::vector<uint8_t> swap(row);
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* top = rgba.data() + y * row;
    uint8_t* bottom = rgba.data() + (height - 1 - y) * row;
    std::copy(top, top + row, swap.data());
    std::copy(bottom, bottom + row, top);
    std::copy(swap.data(), swap.data() + row, bottom);
  }
  return true;
}

bool GlRenderer::SetQuality(QualityLevel level) {
  State& s = *state_;
  s.autoStepsDown = 0;
  std::string error;
  s.redrawAll = true;
  if (s.ApplyQuality(level, error)) return true;
  DebugLog::Log("GlRenderer: quality " + std::string(QualityLevelName(level)) + " not available: " + error);
  return false;
}

void GlRenderer::State::FrameTook(double seconds) {
  scaler.AddFrame(seconds);
  StepDownWhenStuck();
}

void GlRenderer::State::StepDownWhenStuck() {
  // A GPU that cannot keep up even at the smallest scale gives up multisampling and the
  // finer shadow filter, one level at a time; a software renderer starts at the bottom.
  if (level == QualityLevel::Auto && !softwareRenderer && autoStepsDown < 2 &&
      scaler.WindowsOverAtMinimum() >= 3) {
    ++autoStepsDown;
    std::string error;
    if (!ApplyQuality(QualityLevel::Auto, error)) DebugLog::Log("GlRenderer: " + error);
    redrawAll = true;
  }
}

GlRendererStats GlRenderer::Stats() const {
  const State& s = *state_;
  GlRendererStats out = s.stats;
  out.meshes = s.meshes.size();
  out.pictures = s.pictures.size();
  out.texts = s.texts.size();
  out.scale = s.scale;
  out.msaaSamples = s.quality.msaaSamples;
  out.shadowMapSize = s.shadowSize;
  out.programsFromCache = s.programs.fromCache;
  out.programsCompiled = s.programs.compiled;
  out.softwareRenderer = s.softwareRenderer;
  return out;
}

}  // namespace sh
