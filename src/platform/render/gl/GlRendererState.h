#pragma once
// The GL renderer's insides, shared by its units; nothing outside src/platform/render/gl
// includes this.
//   GlPrograms.cpp    shader programs: preamble, compile, link, program binary cache
//   GlResources.cpp   offscreen targets, textures, the mesh, picture, icon and text caches
//   GlShadowPass.cpp  the shadow map: casters culled and the light's box fitted to the view
//   GlScenePass.cpp   the 3D view: culling, opaque front to back, the backdrop, see-through
//   GlUiPass.cpp      the UI: covered items dropped, quads batched per program and texture
//   GlRenderer.cpp    the frame: quality, passes in order, resolve and present, read-back
#include <SDL_ttf.h>
#include "platform/render/gl/GlApi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/EventSystem.h"

namespace sh {

class MeshRenderer;
class SceneObject;
class Material;
struct Mesh;

namespace gl {

// [SECTION] Programs

// A linked program and the locations of the uniforms its units set; -1 where a program does
// not have one (GL ignores those).
struct Program {
  GLuint id = 0;
  GLint model = -1, viewProjection = -1, normalMatrix = -1, lightViewProjection = -1, shadowNormalOffset = -1,
        color = -1, color2 = -1, interiorColor = -1, clipOffset = -1, clipFrame = -1, lightDirection = -1,
        lightColor = -1, sky = -1, ground = -1, cameraPosition = -1, shadowMap = -1, shadowStrength = -1,
        shadowTexel = -1, edgeCut = -1, inverseViewport = -1, vignette = -1, screen = -1, texture = -1;
  void Locate();
};

// Mesh programs by material, with and without shadows.
enum class MeshProgram { Lit, Printing, Unlit, Count };
// UI programs by element kind.
enum class UiProgram { Solid, Rounded, Picture, Text, Count };

struct Programs {
  Program mesh[static_cast<int>(MeshProgram::Count)][2];  // [material][shadows]
  Program depth, depthClip, backdrop;
  Program ui[static_cast<int>(UiProgram::Count)];
  int fromCache = 0;  // how many came from the program binary cache
  int compiled = 0;

  // The mesh programs without shadows draw the icons and the rare frame in which nothing
  // visible receives a shadow; each is built the first time it is asked for, since a
  // linked program costs the software renderer about a megabyte.
  const Program& Mesh(MeshProgram kind, bool shadows);
  const Program& Ui(UiProgram kind) const { return ui[static_cast<int>(kind)]; }
  // Builds every program that each frame uses, for the context that is current; false with
  // `error` set when one does not build. `cacheFolder` (may be empty) keeps program binaries
  // between runs.
  bool Build(int shadowTaps, const std::string& cacheFolder, std::string& error);
  void Release();

 private:
  int taps_ = 0;
  std::string cacheFolder_;
  bool lazyTried_[static_cast<int>(MeshProgram::Count)] = {};  // built or failed once
};

// [SECTION] Resources

// A framebuffer with a colour and optionally a depth renderbuffer, multisampled when
// samples > 1.
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0, samples = 0;
  void Release();
  void Ensure(int w, int h, int samples, bool withDepth);
};

void BlitColor(GLuint from, GLuint to, int fromWidth, int fromHeight, int toWidth, int toHeight);
GLuint CreateTexture(int width, int height, GLenum internalFormat, GLenum format, const void* pixels,
                     bool mipmaps);
Vec3 ToLinear(Color c);
void SetMatrix(GLint location, const Mat4& m);
void SetColor(GLint location, const Color& c);
void SetVec3(GLint location, const Vec3& v);

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  uint64_t lastUsed = 0;
};

struct GpuTexture {
  GLuint id = 0;
  int width = 0, height = 0;
  uint64_t lastUsed = 0;
};

struct PictureTexture : GpuTexture {
  // Pictures are keyed by address; the weak pointer tells a reused address from the original.
  std::weak_ptr<const Picture> owner;
  // Drawn into by GL, so its first row is the bottom one.
  bool bottomUp = false;
};

struct TextKey {
  std::string text;
  int pixels = 0;
  bool bold = false;
  TextAlign align = TextAlign::Center;
  bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
  size_t operator()(const TextKey& k) const;
};

struct TextTexture : GpuTexture {
  int pad = 0;  // empty pixels around the glyphs, room for the outline
};

struct FontKey {
  int pixels;
  bool bold;
  bool operator==(const FontKey&) const = default;
};
struct FontKeyHash {
  size_t operator()(const FontKey& k) const { return static_cast<size_t>(k.pixels) * 2 + (k.bold ? 1 : 0); }
};
struct Font {
  TTF_Font* font = nullptr;
  uint64_t lastUsed = 0;
};

// Text sizes are rounded to a few steps and the texture is scaled to the exact size, so an
// animated (pulsing) label does not open a font and render a texture every frame.
int QuantizeTextSize(float pixels);

// [SECTION] Frame

struct DrawEntry {
  const MeshRenderer* renderer;
  const GpuMesh* mesh;
  Mat4 model;
  // The printing shader clips in this object's frame; null clips in world space.
  const SceneObject* clipFrame;
  Vec3 worldMin, worldMax;  // the mesh's bounds in the world
  float depth;              // distance from the camera to the nearest point of the bounds
  bool visible;             // inside the camera's frustum
};

struct FrameLight {
  Vec3 direction{-0.35f, -0.85f, -0.4f};
  Vec3 color{1.0f};
  Vec3 sky{0.3f};
  Vec3 ground{0.15f};
};

// The camera of this frame, as the passes need it.
struct FrameView {
  Mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
  Vec3 eye{0.0f};
  float nearPlane = 0.1f, farPlane = 200.0f;
  Color clear{0.16f, 0.18f, 0.22f, 1.0f};
  bool has3d = false;
};

// A UI quad as the batch holds it: 4 vertices of 16 floats.
struct UiVertex {
  float position[2], local[2], size[2], uv[2], color[4], shape[4];
};

struct UiBatch {
  UiProgram program;
  GLuint texture;
  int firstQuad, quads;
};

}  // namespace gl

struct GlRenderer::State {
  GlRendererOptions options;
  QualityLevel level = QualityLevel::Auto;
  QualitySettings quality;
  bool softwareRenderer = false;
  ResolutionScaler scaler;
  int autoStepsDown = 0;

  gl::Programs programs;
  int programTaps = 0;  // shadow taps the programs were built with
  GLuint emptyVao = 0, uiVao = 0, uiVbo = 0, uiIbo = 0;
  size_t uiIndexQuads = 0;
  int maxSamples = 0;
  GLint maxTexture = 2048;

  gl::Target scene3d, resolved3d, frame, icon;
  GLuint iconResolveFbo = 0;
  GLuint shadowFbo = 0, shadowTexture = 0;
  int shadowSize = 0;
  bool hasFrame = false;
  float scale = 1.0f;
  int samples3d = 0;  // of the target the 3D view is drawing into

  std::unordered_map<uint64_t, gl::GpuMesh> meshes;
  std::unordered_map<const Picture*, gl::PictureTexture> pictures;
  std::unordered_map<gl::TextKey, gl::TextTexture, gl::TextKeyHash> texts;
  std::unordered_map<gl::FontKey, gl::Font, gl::FontKeyHash> fonts;
  bool fontsMissingLogged = false;

  std::vector<gl::DrawEntry> opaque, transparent;
  std::vector<const gl::DrawEntry*> casters;
  std::vector<gl::UiVertex> uiVertices;
  std::vector<gl::UiBatch> uiBatches;
  std::vector<char> uiCovered;
  gl::TextKey lookupKey;  // reused so a cache hit allocates nothing
  uint64_t frameNumber = 0;
  GlRendererStats stats;

  bool Init(std::string& error);
  void Shutdown();
  bool ApplyQuality(QualityLevel level, std::string& error);
  void EnsureShadowMap(int size);
  // Feeds the resolution scale with the wall time a frame took to draw.
  void FrameTook(double seconds);

  // GlResources.cpp
  const gl::GpuMesh* UploadMesh(const Mesh& m);
  const gl::PictureTexture* PictureFor(const PicturePtr& picture, const gl::FrameLight& light);
  void RenderIcon(const Mesh& m, Color color, const gl::FrameLight& light, GLuint texture);
  TTF_Font* FontFor(int pixels, bool bold);
  const gl::TextTexture* TextFor(const UiDrawItem& item, int pixels);
  void Sweep();

  // GlScenePass.cpp
  // Collects the meshes to draw; those outside the view are counted in stats but not kept.
  void Gather(const Scene& scene, const gl::FrameView& view);
  void DrawScene(const gl::FrameView& view, const gl::FrameLight& light, const Mat4& lightViewProjection,
                 bool shadows, int width, int height);
  void UseMeshProgram(const gl::Program& p, const Mat4& viewProjection, Vec3 eye, const gl::FrameLight& light,
                      const Mat4& lightViewProjection, float vignette, int width, int height);
  void DrawMesh(const gl::Program& p, const Material& material, const SceneObject* clipFrame,
                const gl::GpuMesh& gpu, const Mat4& model);

  // GlShadowPass.cpp
  // Draws the shadow map; false (and no shadows this frame) when nothing visible receives
  // one or the box is unusable. `lightViewProjection` maps the world into the map's [0,1] cube.
  bool ShadowPass(const gl::FrameView& view, Vec3 lightDirection, Mat4& lightViewProjection);

  // GlUiPass.cpp
  // Marks the items hidden under a later opaque one; true when one covers the whole screen.
  bool FindCovered(const std::vector<UiDrawItem>& items, int width, int height);
  void DrawUi(const std::vector<UiDrawItem>& items, int width, int height, const gl::FrameLight& light);
  void AddImage(const UiDrawItem& item, const gl::FrameLight& light);
  void AddText(const UiDrawItem& item);
  void AddQuad(gl::UiProgram program, GLuint texture, Vec2 min, Vec2 size, Vec4 uv, const Color& color,
               Vec4 shape);
  void FlushUi(int width, int height);
};

}  // namespace sh
