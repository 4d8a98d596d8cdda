#pragma once
// The GL renderer's insides, shared by its units; nothing outside src/platform/render/gl
// includes this.
//   GlPrograms.cpp    shader programs: preamble, compile, link, program binary cache
//   GlResources.cpp   offscreen targets, textures, the mesh, picture, icon and text caches
//   GlShadowPass.cpp  the shadow map: casters culled and the light's box fitted to the view
//   GlScenePass.cpp   the 3D view: culling, opaque front to back, the backdrop, see-through
//   GlUiPass.cpp      the UI: covered items dropped, quads batched per program and texture
//                     where the painter's order allows
//   GlChanges.cpp     what changed since the last frame: the parts of the screen to draw again
//   GlRenderer.cpp    the frame: quality, passes in order, resolve and present, read-back
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/gl/GlApi.h"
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
  Program copy;  // a texture into the target bound, by drawing (see GlRendererOptions::copyByDrawing)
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
  // Frees the mesh programs without shadows; the next Mesh() that asks for one builds it again.
  void ReleaseWithoutShadows();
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
  GLuint texture = 0;  // the colour as a texture instead of `color`, when asked for
  int width = 0, height = 0, samples = 0;
  void Release();
  // `sampled`: the colour is a texture (not multisampled) that can be drawn from.
  void Ensure(int w, int h, int samples, bool withDepth, bool sampled = false);
};

void BlitColor(GLuint from, GLuint to, int fromWidth, int fromHeight, int toWidth, int toHeight);
GLuint CreateTexture(int width, int height, GLenum internalFormat, GLenum format, const void* pixels,
                     bool mipmaps);
Vec3 ToLinear(Color c);
void SetMatrix(GLint location, const Mat4& m);
void SetColor(GLint location, const Color& c);
void SetVec3(GLint location, const Vec3& v);

// A box round some of a mesh's triangles, in its own coordinates.
struct MeshPart {
  Vec3 lo, hi;
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  uint64_t lastUsed = 0;
  // Up to 32 boxes that hold its triangles: far tighter than its bounds for a frame of bars
  // or an L-shaped slab, where a shadow that changed may fall (GlChanges.cpp).
  std::vector<MeshPart> parts;
  // The mesh is the closed surface of a box (a slab, a wall), lo to hi in its own coordinates:
  // the shadow pass can tell where such a caster can darken anything (GlShadowPass.cpp).
  bool closedBox = false;
  Vec3 boxLo{0.0f}, boxHi{0.0f};
};

struct GpuTexture {
  GLuint id = 0;
  int width = 0, height = 0;
  uint64_t lastUsed = 0;
  // Never reused, unlike GL's names: a quad that shows the same serial shows the same pixels.
  uint64_t serial = 0;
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
  // Where its texels lie in `id`: all of it, or a room of the text atlas (whose corner and
  // size, border included, are kept to give the room back).
  Vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
  bool inAtlas = false;
  int roomX = 0, roomY = 0, roomWidth = 0, roomHeight = 0;
};

// Rooms for texts in one texture, so that the texts drawn one after another share a texture
// and a draw. Shelves of one height each hold rooms that are given back and taken again as
// texts come and go (a counter that changes at every sale). Each room keeps a border of
// empty texels round its text, so filtering never reaches a neighbour; the texture's other
// texels are never written or read.
struct TextAtlas {
  // Powers of two, so that texel corners are exact in the quads' texture coordinates.
  static constexpr int kWidth = 1024, kHeight = 512;
  struct Span {
    int x, width;
  };
  struct Shelf {
    int y, height;
    std::vector<Span> free;  // by x, none touching another
  };
  GLuint id = 0;
  std::vector<Shelf> shelves;
  int rows = 0;  // taken by shelves, from the top

  // A free room of at least width x height texels; false when there is none.
  bool Take(int width, int height, int& x, int& y);
  void Give(int x, int y, int width);
  void Release();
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

// A rectangle of the screen in pixels, top-left origin, y down (as the UI's), or of the
// shadow map in texels.
struct PixelBox {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  bool Empty() const { return !(x0 < x1 && y0 < y1); }
  float Area() const { return Empty() ? 0.0f : (x1 - x0) * (y1 - y0); }
  void Add(float x, float y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  void Add(const PixelBox& b) {
    if (b.Empty()) return;
    Add(b.x0, b.y0);
    Add(b.x1, b.y1);
  }
  bool Overlaps(const PixelBox& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
};

// The six planes of a view-projection's frustum, normals pointing in (GlScenePass.cpp).
std::array<Vec4, 6> FrustumPlanes(const Mat4& viewProjection);

// A solid of six flat faces (a box, a frustum, a box turned into another space): corner i
// at the x, y and z ends that bits 1, 2 and 4 of i pick (GlShadowPass.cpp).
using SolidCorners = std::array<Vec3, 8>;
// The corners of the box lo..hi taken through `m`.
SolidCorners CornersOf(const Mat4& m, Vec3 lo, Vec3 hi);
// The planes of the box lo..hi, normals pointing in.
std::array<Vec4, 6> PlanesOf(Vec3 lo, Vec3 hi);
// Grows lo..hi (in the space `into` takes the points to) round the common part of `solid`
// and the solid inside all of `planes` (`inside` its corners): that part's corners are the
// ends of the edges of each of the two, cut to the other. Left as it is when they do not meet.
void AddCommonPart(const SolidCorners& solid, const std::array<Vec4, 6>& solidPlanes, const SolidCorners& inside,
                   const std::array<Vec4, 6>& planes, const Mat4& into, Vec3& lo, Vec3& hi);

// The screen rectangle (y down) of a world box seen through `viewProjection`, cut to the
// screen; the parts behind the camera's near plane are cut off first (GlChanges.cpp).
PixelBox ScreenBoxOf(const Mat4& viewProjection, Vec3 lo, Vec3 hi, int width, int height);

struct DrawEntry {
  const MeshRenderer* renderer;
  const GpuMesh* mesh;
  Mat4 model;
  // The printing shader clips in this object's frame; null clips in world space.
  const SceneObject* clipFrame;
  Vec3 worldMin, worldMax;  // the mesh's bounds in the world
  float depth;              // distance from the camera to the nearest point of the bounds
  bool visible;             // inside the camera's frustum
  // Where its bounds fall in the 3D view's target (pixels, y up as GL's scissor box), set
  // for a frame drawn in part (PlaceOnScreen).
  PixelBox screen{};
};

// A part of a visible mesh, its bounds in the world and in the light's view: where a
// changed shadow may fall.
struct Receiver {
  Vec3 worldLo, worldHi, lightLo, lightHi;
};

// Where a changed shadow may fall: texels of the map, and a span of the light's view z
// (which grows toward the light).
struct ShadowColumn {
  PixelBox texels;
  float farZ, nearZ;
};

// An opaque mesh drawn into the shadow map, with its bounds in the map's texels.
struct Caster {
  const DrawEntry* entry;
  PixelBox texels;
};

struct FrameLight {
  Vec3 direction{-0.35f, -0.85f, -0.4f};
  Vec3 color{1.0f};
  Vec3 sky{0.3f};
  Vec3 ground{0.15f};
  bool operator==(const FrameLight&) const = default;
};

// What a mesh looked like when it was last drawn: a mesh whose record is the same drew the
// same pixels.
struct MeshRecord {
  Mat4 model{1.0f}, clipFrame{1.0f};
  Color color{1.0f}, interior{1.0f};
  float clipOffset = 0.0f;
  uint64_t mesh = 0;
  int shader = 0;
  Vec3 worldMin{0.0f}, worldMax{0.0f};
  bool opaque = true;
  uint64_t frame = 0;  // the last frame it was in
  bool Same(const MeshRecord& o) const {
    return model == o.model && clipFrame == o.clipFrame && color == o.color && interior == o.interior &&
           clipOffset == o.clipOffset && mesh == o.mesh && shader == o.shader && opaque == o.opaque;
  }
};

// Everything of a frame that reaches every pixel of it: when any of it differs from the last
// frame's, the whole frame is drawn again.
struct FrameKey {
  int width = 0, height = 0, width3d = 0, height3d = 0, samples = 0, shadowSize = 0, programTaps = 0;
  bool covered = false, has3d = false, shadows = false;
  Mat4 viewProjection{1.0f}, lightViewProjection{1.0f};
  Vec3 eye{0.0f};
  Color clear{0.0f};
  FrameLight light;
  uint64_t castersLeftOut = 0;  // which casters the shadow map goes without (FitShadow)
  Vec3 seenLo{0.0f}, seenHi{0.0f};  // what the camera sees, in the light's view (FitShadow)
  bool operator==(const FrameKey&) const = default;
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

// Quads drawn with one program and texture: uiDrawVertices' quads firstQuad onwards.
struct UiBatch {
  UiProgram program;
  GLuint texture;
  int firstQuad, quads;
  PixelBox bounds;  // of its quads' pixels
  int lastQuad;     // while batching: the last quad (by uiVertices) that joined it
};

// What a UI quad draws with, beside its vertices.
struct UiQuadTag {
  UiProgram program;
  uint64_t texture;  // the texture's serial, 0 for none
  bool operator==(const UiQuadTag&) const = default;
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
  // With options.drawIntoWindow the window's back buffer is the frame: its size, and the
  // rectangles the last frame drew (GL's y up; empty when it was drawn whole).
  int windowWidth = 0, windowHeight = 0;
  std::vector<gl::PixelBox> shownRects;
  float scale = 1.0f;
  int samples3d = 0;  // of the target the 3D view is drawing into

  std::unordered_map<uint64_t, gl::GpuMesh> meshes;
  std::unordered_map<const Picture*, gl::PictureTexture> pictures;
  std::unordered_map<gl::TextKey, gl::TextTexture, gl::TextKeyHash> texts;
  gl::TextAtlas textAtlas;
  std::unordered_map<gl::FontKey, gl::Font, gl::FontKeyHash> fonts;
  bool fontsMissingLogged = false;

  std::vector<gl::DrawEntry> opaque, transparent;
  std::vector<gl::Caster> casters;
  // The shadow map's box this frame: light view, projection into the map, texel size, the
  // map's corner in the light's view, the farthest receiver (light-view z).
  Mat4 lightView{1.0f}, shadowProjection{1.0f};
  float shadowTexelSize = 1.0f, shadowFarthest = 0.0f, shadowDepthNear = 0.0f, shadowDepthFar = 1.0f;
  uint64_t castersLeftOut = 0;  // a hash of the meshes FitShadow left out of the map, 0 for none
  // What the camera can see (the visible meshes' box cut by the frustum) in the light's view.
  Vec3 seenLightLo{0.0f}, seenLightHi{0.0f};
  float seenReach = 0.0f;  // how far a shadow lookup reaches about its point (light's view)
  Vec2 shadowCorner{0.0f};
  // This frame's quads in the painter's order (what GlChanges compares), and as drawn: in
  // batches, each quad moved back to an earlier batch of its kind when it overlaps nothing
  // drawn in between.
  std::vector<gl::UiVertex> uiVertices, uiDrawVertices;
  std::vector<gl::UiBatch> uiBatches;
  std::vector<gl::UiQuadTag> uiTags;
  std::vector<GLuint> uiTextureIds;
  std::vector<gl::PixelBox> uiBoxes, uiDrawBoxes;  // where each quad's pixels lie, in either order
  std::vector<int> uiPrevious;  // while batching, per quad: the quad before it in its batch
  uint64_t textureSerial = 0;

  // What the last frame drew, to find what changed since (GlChanges.cpp).
  bool redrawAll = true;
  uint64_t lastWholeFrame = 0;
  gl::FrameKey lastKey;
  std::unordered_map<const MeshRenderer*, gl::MeshRecord> lastMeshes;
  std::vector<gl::UiVertex> lastUiVertices;
  std::vector<gl::UiQuadTag> lastUiTags;
  // This frame's parts to draw again: screen rectangles and shadow-map rectangles.
  std::vector<gl::PixelBox> changedScreen, changedShadow, uiChanged;
  std::vector<gl::ShadowColumn> shadowColumns;
  bool shadowColumnsRead = false;  // narrowed to the texels and depths read back from the map
  std::vector<gl::Receiver> receivers;
  // The shadow map's depths as stored (16 bits; as floats a whole 1024-texel map read twice
  // took 8 MB).
  std::vector<uint16_t> shadowBefore, shadowAfter;
  std::vector<char> uiCovered;
  gl::TextKey lookupKey;  // reused so a cache hit allocates nothing
  uint64_t frameNumber = 0;
  GlRendererStats stats;

  bool Init(std::string& error);
  void Shutdown();
  bool ApplyQuality(QualityLevel level, std::string& error);
  void EnsureShadowMap(int size);
  // Feeds the resolution scale with what a whole frame took to draw: wall time on a GPU,
  // CPU time (all threads) on a software renderer, so that a frame there costs at most
  // one display interval of one core however many cores the rasteriser may spread over.
  // The colour of `from` into the framebuffer `to` (the whole of it, as the scissor allows).
  void Copy(const gl::Target& from, GLuint to, int toWidth, int toHeight);
  void FrameTook(double seconds);
  void StepDownWhenStuck();
  // Seconds on the clock FrameTook is fed from.
  double Clock() const;

  // GlResources.cpp
  const gl::GpuMesh* UploadMesh(const Mesh& m);
  const gl::PictureTexture* PictureFor(const PicturePtr& picture, const gl::FrameLight& light);
  void RenderIcon(const Mesh& m, Color color, const gl::FrameLight& light, GLuint texture);
  TTF_Font* FontFor(int pixels, bool bold);
  const gl::TextTexture* TextFor(const UiDrawItem& item, int pixels);
  void FreeText(gl::TextTexture& t);
  void Sweep();

  // GlScenePass.cpp
  // Collects the meshes to draw; those outside the view are counted in stats but not kept.
  void Gather(const Scene& scene, const gl::FrameView& view);
  // Sets each visible mesh's box in the 3D view's target of `width` x `height`.
  void PlaceOnScreen(const gl::FrameView& view, int width, int height);
  // Draws the view; with `inside` (the scissor box, target pixels, y up) only the meshes
  // whose box (PlaceOnScreen) reaches it.
  void DrawScene(const gl::FrameView& view, const gl::FrameLight& light, const Mat4& lightViewProjection,
                 bool shadows, int width, int height, const gl::PixelBox* inside = nullptr);
  void UseMeshProgram(const gl::Program& p, const Mat4& viewProjection, Vec3 eye, const gl::FrameLight& light,
                      const Mat4& lightViewProjection, float vignette, int width, int height);
  void DrawMesh(const gl::Program& p, const Material& material, const SceneObject* clipFrame,
                const gl::GpuMesh& gpu, const Mat4& model);

  // GlShadowPass.cpp
  // Fits the shadow map's box and finds its casters; false (and no shadows this frame) when
  // nothing visible receives one or the box is unusable. `lightViewProjection` maps the
  // world into the map's [0,1] cube.
  bool FitShadow(const gl::FrameView& view, Vec3 lightDirection, Mat4& lightViewProjection);
  // Takes out of `casters` those that can darken nothing in view (texel: the map's, in the
  // world), noting them in castersLeftOut.
  void LeaveOutHarmlessCasters(Vec3 lightDirection, float texel);
  // Whether a mesh within the world box can darken anything the camera sees: its footprint in
  // the light's view meets what the camera sees there, and it does not lie wholly beyond it.
  bool MayShadeTheView(Vec3 worldMin, Vec3 worldMax) const;
  // Draws the casters into the map, only inside `rects` (texels) unless `all`.
  void DrawShadowMap(const std::vector<gl::PixelBox>& rects, bool all);
  // The casters that reach `inside` (texels; null: all of them).
  void DrawCasters(const gl::PixelBox* inside);

  // GlChanges.cpp
  // Compares this frame with the last one drawn. False when all of it must be drawn again;
  // otherwise changedScreen holds the parts of the screen where meshes changed, uiChanged
  // those where UI quads did, changedShadow the parts of the shadow map and shadowColumns
  // where in the light's view a changed shadow may fall.
  bool FindChanges(const gl::FrameKey& key, const gl::FrameView& view, int width, int height);
  // Narrows shadowColumns to the texels and depths that changed: the map's depths in
  // `rects` (row by row, rect after rect) before and after it was drawn. False when the
  // reads do not fit the rects.
  bool NarrowShadowChange(const std::vector<uint16_t>& before, const std::vector<uint16_t>& after,
                          const std::vector<gl::PixelBox>& rects);
  // Adds to changedScreen where the shadowColumns meet visible meshes.
  void AddShadowReach(const gl::FrameView& view, int width, int height);
  // Merges the changed parts; false when they cover so much that the whole frame is drawn.
  // changedScreen is then the list to draw (none: the frame is the same picture).
  bool FinishChanges(int width, int height, int width3d);
  // Reads the shadow map's depths in `rects` (desktop GL only); false where it cannot.
  bool ReadShadowDepths(const std::vector<gl::PixelBox>& rects, std::vector<uint16_t>& out);

  // GlUiPass.cpp
  // Marks the items hidden under a later opaque one; true when one covers the whole screen.
  bool FindCovered(const std::vector<UiDrawItem>& items, int width, int height);
  // Makes this frame's quads (uiVertices, uiTags, uiBoxes) and sorts them into batches.
  void BuildUi(const std::vector<UiDrawItem>& items, const gl::FrameLight& light);
  void BatchUi();
  void AddImage(const UiDrawItem& item, const gl::FrameLight& light);
  void AddText(const UiDrawItem& item);
  void AddQuad(gl::UiProgram program, const gl::GpuTexture* texture, Vec2 min, Vec2 size, Vec4 uv,
               const Color& color, Vec4 shape);
  // Uploads the quads; DrawUiBatches then draws them, or only those that reach `clip`
  // (screen pixels) when it is not null: once per changed rectangle, a batch none of whose
  // quads reach the rectangle costs nothing, not even a change of program or texture.
  void UploadUi();
  void DrawUiBatches(int width, int height, const gl::PixelBox* clip);
};

}  // namespace sh
