// Index
// [SECTION] Shaders
// [SECTION] GL helpers: programs, targets, textures
// [SECTION] Caches: meshes, pictures, mesh icons, texts
// [SECTION] Frame: gather, shadow pass, 3D pass, UI pass
// [SECTION] GlRenderer
//
// One frame: icons that are still missing are drawn into their textures, the shadow map is
// drawn from the light, the scene and then the UI are drawn into a multisampled offscreen
// target, which is resolved into a plain target (what ReadPixels reads) and copied to the
// window. Lighting runs in linear colour and is encoded for display at the end of the
// fragment shader; UI colours are blended as they are given, premultiplied.
#include "platform/render/gl/GlRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include "platform/render/gl/GlApi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/EventSystem.h"

namespace sh {
namespace {

// [SECTION] Shaders

constexpr const char* kDesktopPrefix = "#version 330 core\n";
constexpr const char* kEsPrefix =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";

constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uLightViewProjection;
uniform float uShadowNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vLight;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = uNormalMatrix * aNormal;
  n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0);
  vWorld = world.xyz;
  vNormal = n;
  // Looking the shadow up a little off the surface keeps flat faces free of acne.
  vLight = uLightViewProjection * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vLight;
uniform int uShader;             // 0 lit, 1 printing, 2 unlit
uniform vec4 uColor;
uniform vec4 uInteriorColor;
uniform float uClipOffset;
uniform mat4 uClipFrame;         // world to the clipping frame
uniform vec3 uLightDirection;    // the way the light travels
uniform vec3 uLightColor;        // linear, times intensity
uniform vec3 uSky;               // linear ambient from above
uniform vec3 uGround;            // linear ambient from below
uniform vec3 uCameraPosition;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform float uEdgeCut;          // coverage below which a clipped edge fragment is dropped
out vec4 fragColor;

vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 ToDisplay(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }
// Linear up to 0.75, then a soft knee, so bright highlights roll off instead of clipping.
vec3 Shoulder(vec3 c) {
  vec3 over = max(c - 0.75, 0.0);
  return min(c, vec3(0.75)) + 0.25 * (1.0 - exp(-over / 0.25));
}

float Shadow() {
  if (uShadowStrength <= 0.0) return 1.0;
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float lit = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel * 1.5, p.z));
  return mix(1.0, lit / 9.0, uShadowStrength);
}

void main() {
  // The cut edge comes out of the fragment shader, not from triangle edges, so multisampling
  // alone would leave it jagged: its coverage goes out as alpha, which the multisampled
  // target turns into samples.
  float height = (uClipFrame * vec4(vWorld, 1.0)).z;
  float edge = clamp((uClipOffset - height) / max(fwidth(height), 1e-6) + 0.5, 0.0, 1.0);
  if (uShader != 1) edge = 1.0;
  if (edge < uEdgeCut) discard;
  if (uShader == 2) {
    fragColor = vec4(uColor.rgb, uColor.a * edge);
    return;
  }
  vec3 l = -normalize(uLightDirection);
  if (uShader == 1 && !gl_FrontFacing) {
    // Seen through the cut: shade it as the flat cap of a solid object would be, facing
    // along the clipping frame's z.
    vec3 cap = normalize(vec3(uClipFrame[0][2], uClipFrame[1][2], uClipFrame[2][2]));
    vec3 base = ToLinear(uInteriorColor.rgb);
    float diffuse = max((dot(cap, l) + 0.2) / 1.2, 0.0);
    vec3 c = base * (mix(uGround, uSky, cap.y * 0.5 + 0.5) + uLightColor * diffuse * 0.85);
    fragColor = vec4(ToDisplay(Shoulder(c)), uInteriorColor.a * edge);
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCameraPosition - vWorld);
  vec3 base = ToLinear(uColor.rgb);
  float shadow = Shadow();
  float ndl = dot(n, l);
  float diffuse = max((ndl + 0.15) / 1.15, 0.0) * shadow;
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 h = normalize(l + v);
  float specular = pow(max(dot(n, h), 0.0), 48.0) * 0.2 * shadow * step(0.0, ndl);
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.22;
  vec3 c = base * (ambient + uLightColor * diffuse) + uLightColor * specular + uSky * rim;
  fragColor = vec4(ToDisplay(Shoulder(c)), uColor.a * edge);
}
)";

constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  gl_Position = uLightViewProjection * world;
}
)";

constexpr const char* kDepthFragment = R"(
in vec3 vWorld;
uniform int uClip;
uniform float uClipOffset;
uniform mat4 uClipFrame;
out vec4 fragColor;
void main() {
  if (uClip == 1 && (uClipFrame * vec4(vWorld, 1.0)).z > uClipOffset) discard;
  fragColor = vec4(1.0);
}
)";

constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform vec4 uRect;    // pixels: x, y (top-left, y down), width, height
uniform vec2 uScreen;
uniform vec4 uUvRect;  // u0, v0, u1, v1
out vec2 vLocal;
out vec2 vUv;
void main() {
  vec2 pixel = uRect.xy + aCorner * uRect.zw;
  vLocal = aCorner * uRect.zw;
  vUv = mix(uUvRect.xy, uUvRect.zw, aCorner);
  gl_Position = vec4(pixel.x / uScreen.x * 2.0 - 1.0, 1.0 - pixel.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFragment = R"(
in vec2 vLocal;
in vec2 vUv;
uniform vec4 uRect;
uniform int uKind;          // 0 plain, 1 picture, 2 text, 3 vertical gradient, 4 vignette
uniform float uRadius;
uniform vec4 uColor;        // straight alpha
uniform vec4 uColor2;       // gradient bottom
uniform float uFill;
uniform int uFillVertical;
uniform sampler2D uTexture; // premultiplied; texts: coverage in red
uniform vec2 uTexel;
uniform float uHalo;        // text outline radius in texels
out vec4 fragColor;

float Coverage() {
  vec2 size = uRect.zw;
  float r = min(uRadius, 0.5 * min(size.x, size.y));
  vec2 q = abs(vLocal - 0.5 * size) - (0.5 * size - r);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float c = clamp(0.5 - d, 0.0, 1.0);
  if (uFillVertical == 1) return c * clamp(uFill * size.y - (size.y - vLocal.y) + 0.5, 0.0, 1.0);
  return c * clamp(uFill * size.x - vLocal.x + 0.5, 0.0, 1.0);
}

void main() {
  if (uKind == 2) {
    float a = texture(uTexture, vUv).r;
    float outline = 0.0;
    for (int i = 0; i < 8; ++i) {
      float angle = float(i) * 0.7853982;
      outline = max(outline, texture(uTexture, vUv + vec2(cos(angle), sin(angle)) * uHalo * uTexel).r);
    }
    float drop = texture(uTexture, vUv - vec2(0.0, 1.4 * uHalo) * uTexel).r;
    // Dark text needs no dark edge to stand out.
    float light = smoothstep(0.3, 0.6, dot(uColor.rgb, vec3(0.299, 0.587, 0.114)));
    float dark = max(outline * 0.45, drop * 0.5) * light;
    fragColor = vec4(uColor.rgb * uColor.a * a, uColor.a * (a + dark * (1.0 - a)));
    return;
  }
  if (uKind == 4) {
    float d = length((vUv - 0.5) * 2.0);
    fragColor = vec4(0.0, 0.0, 0.0, smoothstep(0.55, 1.5, d) * uColor.a);
    return;
  }
  vec4 color = uKind == 3 ? mix(uColor, uColor2, vUv.y) : uColor;
  vec4 premultiplied = vec4(color.rgb * color.a, color.a);
  if (uKind == 1) premultiplied *= texture(uTexture, vUv);
  fragColor = premultiplied * Coverage();
}
)";

// [SECTION] GL helpers: programs, targets, textures

GLuint CompileShader(GLenum type, const std::string& source, std::string& error) {
  const GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  std::array<char, 4096> log{};
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string("shader does not compile: ") + log.data();
  glDeleteShader(shader);
  return 0;
}

GLuint LinkProgram(const char* prefix, const char* vertex, const char* fragment, std::string& error) {
  const GLuint vs = CompileShader(GL_VERTEX_SHADER, std::string(prefix) + vertex, error);
  if (!vs) return 0;
  const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, std::string(prefix) + fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  std::array<char, 4096> log{};
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string("shader program does not link: ") + log.data();
  glDeleteProgram(program);
  return 0;
}

struct MeshProgram {
  GLuint id = 0;
  GLint model, viewProjection, normalMatrix, lightViewProjection, shadowNormalOffset, shader, color,
      interiorColor, clipOffset, clipFrame, lightDirection, lightColor, sky, ground, cameraPosition,
      shadowMap, shadowStrength, shadowTexel, edgeCut;
  void Locate() {
    const std::pair<GLint*, const char*> table[] = {{&model, "uModel"},
                                                    {&viewProjection, "uViewProjection"},
                                                    {&normalMatrix, "uNormalMatrix"},
                                                    {&lightViewProjection, "uLightViewProjection"},
                                                    {&shadowNormalOffset, "uShadowNormalOffset"},
                                                    {&shader, "uShader"},
                                                    {&color, "uColor"},
                                                    {&interiorColor, "uInteriorColor"},
                                                    {&clipOffset, "uClipOffset"},
                                                    {&clipFrame, "uClipFrame"},
                                                    {&lightDirection, "uLightDirection"},
                                                    {&lightColor, "uLightColor"},
                                                    {&sky, "uSky"},
                                                    {&ground, "uGround"},
                                                    {&cameraPosition, "uCameraPosition"},
                                                    {&shadowMap, "uShadowMap"},
                                                    {&shadowStrength, "uShadowStrength"},
                                                    {&shadowTexel, "uShadowTexel"},
                                                    {&edgeCut, "uEdgeCut"}};
    for (const auto& [slot, name] : table) *slot = glGetUniformLocation(id, name);
  }
};

struct DepthProgram {
  GLuint id = 0;
  GLint model, lightViewProjection, clip, clipOffset, clipFrame;
  void Locate() {
    model = glGetUniformLocation(id, "uModel");
    lightViewProjection = glGetUniformLocation(id, "uLightViewProjection");
    clip = glGetUniformLocation(id, "uClip");
    clipOffset = glGetUniformLocation(id, "uClipOffset");
    clipFrame = glGetUniformLocation(id, "uClipFrame");
  }
};

struct UiProgram {
  GLuint id = 0;
  GLint rect, screen, uvRect, kind, radius, color, color2, fill, fillVertical, texture, texel, halo;
  void Locate() {
    const std::pair<GLint*, const char*> table[] = {
        {&rect, "uRect"},       {&screen, "uScreen"}, {&uvRect, "uUvRect"},
        {&kind, "uKind"},       {&radius, "uRadius"}, {&color, "uColor"},
        {&color2, "uColor2"},   {&fill, "uFill"},     {&fillVertical, "uFillVertical"},
        {&texture, "uTexture"}, {&texel, "uTexel"},   {&halo, "uHalo"}};
    for (const auto& [slot, name] : table) *slot = glGetUniformLocation(id, name);
  }
};

// A framebuffer with colour and depth renderbuffers (multisampled when samples > 1), or
// only a colour renderbuffer.
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;

  void Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    *this = Target{};
  }

  void Ensure(int w, int h, int samples, bool withDepth) {
    if (fbo && w == width && h == height) return;
    Release();
    width = w;
    height = h;
    auto storage = [&](GLuint rb, GLenum format) {
      glBindRenderbuffer(GL_RENDERBUFFER, rb);
      if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
      else
        glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    };
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    storage(color, GL_RGBA8);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    if (withDepth) {
      glGenRenderbuffers(1, &depth);
      storage(depth, GL_DEPTH_COMPONENT24);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      DebugLog::Log("GlRenderer: offscreen target is incomplete");
  }
};

void BlitColor(GLuint from, GLuint to, int width, int height) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

GLuint CreateTexture(int width, int height, GLenum internalFormat, GLenum format, const void* pixels,
                     bool mipmaps) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format,
               GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  if (mipmaps && pixels) glGenerateMipmap(GL_TEXTURE_2D);
  return id;
}

Vec3 ToLinear(Color c) { return glm::pow(glm::max(Vec3(c), Vec3(0.0f)), Vec3(2.2f)); }

void SetMatrix(GLint location, const Mat4& m) {
  glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}
void SetColor(GLint location, const Color& c) { glUniform4fv(location, 1, glm::value_ptr(c)); }
void SetVec3(GLint location, const Vec3& v) { glUniform3fv(location, 1, glm::value_ptr(v)); }

// [SECTION] Caches: meshes, pictures, mesh icons, texts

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
  size_t operator()(const TextKey& k) const {
    return std::hash<std::string>()(k.text) ^ (static_cast<size_t>(k.pixels) << 3) ^ (k.bold ? 1u : 0u) ^
           (static_cast<size_t>(k.align) << 1);
  }
};

struct TextTexture : GpuTexture {
  int pad = 0;  // empty pixels around the glyphs, room for the outline
  int halo = 1;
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

// Unused this many frames, a cached resource is freed.
constexpr uint64_t kMeshKeepFrames = 600;
constexpr uint64_t kPictureKeepFrames = 600;
constexpr uint64_t kTextKeepFrames = 90;
constexpr uint64_t kFontKeepFrames = 1800;
constexpr uint64_t kSweepEvery = 30;

// Text sizes are rounded to a few steps and the texture is scaled to the exact size, so an
// animated (pulsing) label does not open a font and render a texture every frame.
int QuantizeTextSize(float pixels) {
  const float clamped = std::clamp(pixels, 4.0f, 400.0f);
  const float step = std::max(1.0f, std::round(clamped / 32.0f));
  return static_cast<int>(std::round(clamped / step) * step);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (const char ch : text) {
    if (ch == '\n')
      lines.emplace_back();
    else if (ch != '\r')
      lines.back().push_back(ch);
  }
  return lines;
}

struct DrawEntry {
  const MeshRenderer* renderer;
  const GpuMesh* mesh;
  Mat4 model;
  // The printing shader clips in this object's frame; null clips in world space.
  const SceneObject* clipFrame;
  float depth;
};

struct FrameLight {
  Vec3 direction{-0.35f, -0.85f, -0.4f};
  Vec3 color{1.0f};
  Vec3 sky{0.3f};
  Vec3 ground{0.15f};
};

}  // namespace

// [SECTION] Frame: gather, shadow pass, 3D pass, UI pass

struct GlRenderer::State {
  GlRendererOptions options;
  MeshProgram mesh;
  DepthProgram depth;
  UiProgram ui;
  GLuint quadVao = 0, quadVbo = 0;
  int samples = 0;
  GLint maxTexture = 2048;

  Target scene, resolved, icon;
  GLuint iconResolveFbo = 0;
  GLuint shadowFbo = 0, shadowTexture = 0;
  bool hasFrame = false;

  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<const Picture*, PictureTexture> pictures;
  std::unordered_map<TextKey, TextTexture, TextKeyHash> texts;
  std::unordered_map<FontKey, Font, FontKeyHash> fonts;
  bool fontsMissingLogged = false;

  std::vector<DrawEntry> opaque, transparent;
  TextKey lookupKey;  // reused so a cache hit allocates nothing
  uint64_t frame = 0;
  int drawCalls = 0;

  bool Init(std::string& error);
  void Shutdown();

  const GpuMesh* UploadMesh(const Mesh& m);
  const PictureTexture* PictureFor(const PicturePtr& picture, const FrameLight& light);
  void RenderIcon(const Mesh& m, Color color, const FrameLight& light, GLuint texture);
  TTF_Font* FontFor(int pixels, bool bold);
  const TextTexture* TextFor(const UiDrawItem& item, int pixels);
  void Sweep();

  void Gather(const Scene& scene, Vec3 cameraPosition);
  // Draws the shadow map; false (and no shadows this frame) when there is nothing to cast or
  // the casters' box is unusable.
  bool ShadowPass(Vec3 lightDirection, Mat4& lightViewProjection);
  void SetFrameUniforms(const Mat4& viewProjection, Vec3 cameraPosition, const FrameLight& light,
                        const Mat4& lightViewProjection, float shadowStrength);
  void DrawMesh(const Material& material, const SceneObject* clipFrame, const GpuMesh& gpu,
                const Mat4& model);
  void DrawBackground(Color clear, int width, int height);
  void DrawVignette(int width, int height);
  void DrawUi(const std::vector<UiDrawItem>& items, int width, int height, const FrameLight& light);
  void DrawImage(const UiDrawItem& item, const FrameLight& light);
  void DrawText(const UiDrawItem& item);
  void UiQuad(Vec2 min, Vec2 size, Vec4 uv = Vec4(0, 0, 1, 1));
};

bool GlRenderer::State::Init(std::string& error) {
  const bool es = !GlIsDesktop();
  const int version = GlVersion();
  if ((!es && version < 33) || (es && version < 30)) {
    error = "OpenGL 3.3 or OpenGL ES 3.0 is needed, the context offers " + std::to_string(version / 10) +
            "." + std::to_string(version % 10);
    return false;
  }
  const char* prefix = es ? kEsPrefix : kDesktopPrefix;
  mesh.id = LinkProgram(prefix, kMeshVertex, kMeshFragment, error);
  depth.id = mesh.id ? LinkProgram(prefix, kDepthVertex, kDepthFragment, error) : 0;
  ui.id = depth.id ? LinkProgram(prefix, kUiVertex, kUiFragment, error) : 0;
  if (!ui.id) return false;
  mesh.Locate();
  depth.Locate();
  ui.Locate();

  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples = std::min(options.msaaSamples, static_cast<int>(maxSamples));
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);

  static constexpr float kCorners[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glGenVertexArrays(1, &quadVao);
  glBindVertexArray(quadVao);
  glGenBuffers(1, &quadVbo);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindVertexArray(0);

  const int shadowSize = std::clamp(options.shadowMapSize, 256, static_cast<int>(maxTexture));
  options.shadowMapSize = shadowSize;
  glGenTextures(1, &shadowTexture);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glGenFramebuffers(1, &iconResolveFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  if (!TTF_WasInit() && TTF_Init() != 0) DebugLog::Log(std::string("GlRenderer: SDL_ttf: ") + TTF_GetError());
  return true;
}

void GlRenderer::State::Shutdown() {
  for (auto& [id, m] : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [key, t] : pictures) glDeleteTextures(1, &t.id);
  for (auto& [key, t] : texts) glDeleteTextures(1, &t.id);
  if (TTF_WasInit())
    for (auto& [key, f] : fonts)
      if (f.font) TTF_CloseFont(f.font);
  scene.Release();
  resolved.Release();
  icon.Release();
  glDeleteFramebuffers(1, &iconResolveFbo);
  glDeleteFramebuffers(1, &shadowFbo);
  glDeleteTextures(1, &shadowTexture);
  glDeleteVertexArrays(1, &quadVao);
  glDeleteBuffers(1, &quadVbo);
  for (const GLuint p : {mesh.id, depth.id, ui.id})
    if (p) glDeleteProgram(p);
}

const GpuMesh* GlRenderer::State::UploadMesh(const Mesh& m) {
  if (const auto it = meshes.find(m.id); it != meshes.end()) {
    it->second.lastUsed = frame;
    return &it->second;
  }
  // Interleaved position and normal; an index past the vertices would make the GPU read
  // outside the buffer, so such a triangle is dropped.
  std::vector<float> vertices;
  vertices.reserve(m.positions.size() * 6);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
    vertices.insert(vertices.end(), {m.positions[i].x, m.positions[i].y, m.positions[i].z, n.x, n.y, n.z});
  }
  std::vector<uint32_t> indices;
  indices.reserve(m.indices.size());
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    if (std::max({m.indices[t], m.indices[t + 1], m.indices[t + 2]}) < m.positions.size())
      indices.insert(indices.end(), {m.indices[t], m.indices[t + 1], m.indices[t + 2]});

  GpuMesh gpu;
  gpu.indexCount = static_cast<GLsizei>(indices.size());
  gpu.lastUsed = frame;
  glGenVertexArrays(1, &gpu.vao);
  glBindVertexArray(gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  glGenBuffers(1, &gpu.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  return &meshes.emplace(m.id, gpu).first->second;
}

const PictureTexture* GlRenderer::State::PictureFor(const PicturePtr& picture, const FrameLight& light) {
  if (!picture) return nullptr;
  auto it = pictures.find(picture.get());
  if (it != pictures.end() && it->second.owner.lock() != picture) {
    glDeleteTextures(1, &it->second.id);
    pictures.erase(it);
    it = pictures.end();
  }
  if (it != pictures.end()) {
    it->second.lastUsed = frame;
    return &it->second;
  }
  PictureTexture t;
  t.owner = picture;
  t.lastUsed = frame;
  if (picture->iconMesh) {
    t.width = t.height = std::clamp(options.iconSize, 16, static_cast<int>(maxTexture));
    t.bottomUp = true;
    t.id = CreateTexture(t.width, t.height, GL_RGBA8, GL_RGBA, nullptr, true);
    RenderIcon(*picture->iconMesh, picture->iconColor, light, t.id);
  } else {
    const size_t expected =
        static_cast<size_t>(std::max(picture->width, 0)) * std::max(picture->height, 0) * 4;
    if (expected == 0 || picture->rgba.size() != expected || picture->width > maxTexture ||
        picture->height > maxTexture)
      return nullptr;
    // Premultiplied once here, so filtering and mipmaps never bleed dark fringes.
    std::vector<uint8_t> premultiplied(picture->rgba);
    for (size_t i = 0; i < premultiplied.size(); i += 4)
      for (int k = 0; k < 3; ++k)
        premultiplied[i + k] =
            static_cast<uint8_t>((premultiplied[i + k] * premultiplied[i + 3] + 127) / 255);
    t.width = picture->width;
    t.height = picture->height;
    t.id = CreateTexture(t.width, t.height, GL_RGBA8, GL_RGBA, premultiplied.data(), true);
  }
  return &pictures.emplace(picture.get(), std::move(t)).first->second;
}

// A three-quarter view from the front right and above, the mesh filling the square, lit
// like the scene, on a transparent background (so the texture comes out premultiplied).
void GlRenderer::State::RenderIcon(const Mesh& m, Color color, const FrameLight& light, GLuint texture) {
  const int size = std::clamp(options.iconSize, 16, static_cast<int>(maxTexture));
  icon.Ensure(size, size, samples, true);
  const GpuMesh* gpu = UploadMesh(m);
  const Vec3 centre = m.bounds.center;
  const float radius = std::max(glm::length(m.bounds.extents), 1e-4f);
  const float fov = glm::radians(30.0f);
  const Vec3 eye =
      centre + glm::normalize(Vec3(0.8f, 0.65f, 1.25f)) * (radius / std::sin(fov * 0.5f) * 1.02f);
  const Mat4 view = glm::lookAt(eye, centre, Vec3(0, 1, 0));
  const float distance = glm::length(eye - centre);
  const Mat4 projection = glm::perspective(fov, 1.0f, distance * 0.05f, distance + radius * 2.0f);
  FrameLight iconLight = light;
  iconLight.direction = glm::normalize(Vec3(0.35f, -0.85f, -0.45f));

  glBindFramebuffer(GL_FRAMEBUFFER, icon.fbo);
  glViewport(0, 0, size, size);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SetFrameUniforms(projection * view, eye, iconLight, Mat4(1.0f), 0.0f);
  DrawMesh(Material(ShaderKind::Lit, Color(Vec3(color), 1.0f)), nullptr, *gpu, Mat4(1.0f));

  glBindFramebuffer(GL_FRAMEBUFFER, iconResolveFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  BlitColor(icon.fbo, iconResolveFbo, size, size);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGenerateMipmap(GL_TEXTURE_2D);
}

TTF_Font* GlRenderer::State::FontFor(int pixels, bool bold) {
  const FontKey key{pixels, bold};
  if (const auto it = fonts.find(key); it != fonts.end()) {
    it->second.lastUsed = frame;
    return it->second.font;
  }
  Font f;
  f.lastUsed = frame;
  if (TTF_WasInit()) f.font = TTF_OpenFont((bold ? options.boldFont : options.regularFont).c_str(), pixels);
  if (!f.font && !fontsMissingLogged) {
    fontsMissingLogged = true;
    DebugLog::Log(std::string("GlRenderer: no font, texts are not drawn: ") + TTF_GetError());
  }
  fonts.emplace(key, f);
  return f.font;
}

const TextTexture* GlRenderer::State::TextFor(const UiDrawItem& item, int pixels) {
  lookupKey.text = item.text;
  lookupKey.pixels = pixels;
  lookupKey.bold = item.bold;
  lookupKey.align = item.align;
  if (const auto it = texts.find(lookupKey); it != texts.end()) {
    it->second.lastUsed = frame;
    return it->second.id ? &it->second : nullptr;
  }
  TextTexture t;
  t.lastUsed = frame;
  TTF_Font* font = FontFor(pixels, item.bold);
  if (!font) return nullptr;

  struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };
  const std::vector<std::string> lines = SplitLines(item.text);
  std::vector<std::unique_ptr<SDL_Surface, SurfaceFree>> rendered;
  int widest = 0;
  for (const std::string& line : lines) {
    SDL_Surface* s =
        line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (s) widest = std::max(widest, s->w);
    rendered.emplace_back(s);
  }
  t.halo = std::clamp(static_cast<int>(std::lround(pixels * 0.045f)), 1, 4);
  t.pad = t.halo * 2 + 2;
  const int lineSkip = TTF_FontLineSkip(font);
  t.width = std::min(widest + 2 * t.pad, static_cast<int>(maxTexture));
  t.height = std::min(lineSkip * static_cast<int>(lines.size() - 1) + TTF_FontHeight(font) + 2 * t.pad,
                      static_cast<int>(maxTexture));
  std::vector<uint8_t> coverage(static_cast<size_t>(t.width) * t.height, 0);
  for (size_t i = 0; i < rendered.size(); ++i) {
    SDL_Surface* s = rendered[i].get();
    if (!s) continue;
    const int slack = widest - s->w;
    const int x0 = t.pad + (item.align == TextAlign::Left     ? 0
                            : item.align == TextAlign::Center ? slack / 2
                                                              : slack);
    const int y0 = t.pad + static_cast<int>(i) * lineSkip;
    SDL_LockSurface(s);
    const SDL_PixelFormat* f = s->format;
    for (int y = 0; y < s->h && y0 + y < t.height; ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w && x0 + x < t.width; ++x)
        coverage[static_cast<size_t>(y0 + y) * t.width + x0 + x] =
            static_cast<uint8_t>((row[x] & f->Amask) >> f->Ashift);
    }
    SDL_UnlockSurface(s);
  }
  t.id = CreateTexture(t.width, t.height, GL_R8, GL_RED, coverage.data(), false);
  return &texts.emplace(lookupKey, std::move(t)).first->second;
}

void GlRenderer::State::Sweep() {
  if (frame % kSweepEvery != 0) return;
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (frame - it->second.lastUsed <= kMeshKeepFrames) {
      ++it;
      continue;
    }
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    it = meshes.erase(it);
  }
  auto sweepTextures = [this](auto& cache, uint64_t keep, auto&& gone) {
    for (auto it = cache.begin(); it != cache.end();) {
      if (frame - it->second.lastUsed <= keep && !gone(it->second)) {
        ++it;
        continue;
      }
      if (it->second.id) glDeleteTextures(1, &it->second.id);
      it = cache.erase(it);
    }
  };
  sweepTextures(pictures, kPictureKeepFrames, [](const PictureTexture& t) { return t.owner.expired(); });
  sweepTextures(texts, kTextKeepFrames, [](const TextTexture&) { return false; });
  for (auto it = fonts.begin(); it != fonts.end();) {
    if (frame - it->second.lastUsed <= kFontKeepFrames) {
      ++it;
      continue;
    }
    if (it->second.font) TTF_CloseFont(it->second.font);
    it = fonts.erase(it);
  }
}

void GlRenderer::State::Gather(const Scene& scene, Vec3 cameraPosition) {
  opaque.clear();
  transparent.clear();
  for (const MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>()) {
    if (!r->IsActiveAndEnabled() || !r->mesh || r->mesh->indices.empty()) continue;
    const GpuMesh* gpu = UploadMesh(*r->mesh);
    if (gpu->indexCount == 0) continue;
    const Mat4 model = r->Owner().WorldMatrix();
    const float depth = glm::distance(Vec3(model[3]), cameraPosition);
    const bool seeThrough = r->material.GetColor("_Color").a < 0.999f;
    (seeThrough ? transparent : opaque).push_back({r, gpu, model, r->Owner().Parent(), depth});
  }
  // See-through objects blend over what lies behind them, so they go far to near.
  std::sort(transparent.begin(), transparent.end(),
            [](const DrawEntry& a, const DrawEntry& b) { return a.depth > b.depth; });
}

bool GlRenderer::State::ShadowPass(Vec3 lightDirection, Mat4& lightViewProjection) {
  lightViewProjection = Mat4(1.0f);
  if (opaque.empty()) return false;
  Vec3 lo(1e30f), hi(-1e30f);
  for (const DrawEntry& e : opaque) {
    const Bounds& b = e.renderer->mesh->bounds;
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
      const Vec3 p = Vec3(e.model * Vec4(b.center + b.extents * sign, 1.0f));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  // Whole units, so moving parts (print heads) do not shift the map and make edges crawl.
  if (!std::isfinite(lo.x + lo.y + lo.z + hi.x + hi.y + hi.z)) return false;
  lo = glm::floor(lo) - 1.0f;
  hi = glm::ceil(hi) + 1.0f;
  const Vec3 centre = (lo + hi) * 0.5f;
  const float radius = glm::length(hi - lo) * 0.5f;
  const Vec3 up = std::abs(lightDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 view = glm::lookAt(centre - lightDirection * radius * 2.0f, centre, up);
  Vec3 vlo(1e30f), vhi(-1e30f);
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
    const Vec3 v = Vec3(view * Vec4(p, 1.0f));
    vlo = glm::min(vlo, v);
    vhi = glm::max(vhi, v);
  }
  lightViewProjection = glm::ortho(vlo.x, vhi.x, vlo.y, vhi.y, -vhi.z - 0.5f, -vlo.z + 0.5f) * view;

  const int size = options.shadowMapSize;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, size, size);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(0.8f, 1.0f);
  glCullFace(GL_FRONT);
  glUseProgram(depth.id);
  SetMatrix(depth.lightViewProjection, lightViewProjection);
  for (const DrawEntry& e : opaque) {
    const Material& m = e.renderer->material;
    const bool clip = m.Shader() == ShaderKind::Printing;
    glUniform1i(depth.clip, clip ? 1 : 0);
    if (clip) {
      SetMatrix(depth.clipFrame, e.clipFrame ? glm::inverse(e.clipFrame->WorldMatrix()) : Mat4(1.0f));
      glUniform1f(depth.clipOffset, m.GetFloat("_ClipOffset", 1e30f));
    }
    // A closed mesh casts from its far side only, so its lit side never shades itself; a cut
    // one is open and casts from both.
    if (clip) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glFrontFace(glm::determinant(glm::mat3(e.model)) < 0.0f ? GL_CW : GL_CCW);
    }
    SetMatrix(depth.model, e.model);
    glBindVertexArray(e.mesh->vao);
    glDrawElements(GL_TRIANGLES, e.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  return true;
}

void GlRenderer::State::SetFrameUniforms(const Mat4& viewProjection, Vec3 cameraPosition,
                                         const FrameLight& light, const Mat4& lightViewProjection,
                                         float shadowStrength) {
  glUseProgram(mesh.id);
  SetMatrix(mesh.viewProjection, viewProjection);
  SetMatrix(mesh.lightViewProjection, lightViewProjection);
  SetVec3(mesh.cameraPosition, cameraPosition);
  SetVec3(mesh.lightDirection, light.direction);
  SetVec3(mesh.lightColor, light.color);
  SetVec3(mesh.sky, light.sky);
  SetVec3(mesh.ground, light.ground);
  glUniform1f(mesh.shadowStrength, shadowStrength);
  glUniform1f(mesh.edgeCut, samples > 1 ? 1e-4f : 0.5f);
  const float texel = 1.0f / static_cast<float>(options.shadowMapSize);
  glUniform2f(mesh.shadowTexel, texel, texel);
  // The normal offset is about two shadow texels of the light's box.
  const float boxWidth =
      lightViewProjection[0][0] != 0.0f ? 2.0f / std::abs(lightViewProjection[0][0]) : 0.0f;
  glUniform1f(mesh.shadowNormalOffset, boxWidth * texel * 2.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glUniform1i(mesh.shadowMap, 0);
}

void GlRenderer::State::DrawMesh(const Material& m, const SceneObject* clipFrame, const GpuMesh& gpu,
                                 const Mat4& model) {
  static constexpr int kShaderCode[] = {0, 1, 2};  // uShader, indexed by ShaderKind: Lit, Printing, Unlit
  const ShaderKind kind = m.Shader();
  const glm::mat3 linear(model);
  const Color color = m.GetColor("_Color");
  glUniform1i(mesh.shader, kShaderCode[static_cast<int>(kind)]);
  SetColor(mesh.color, color);
  SetMatrix(mesh.model, model);
  glUniformMatrix3fv(mesh.normalMatrix, 1, GL_FALSE, glm::value_ptr(glm::inverseTranspose(linear)));
  if (kind == ShaderKind::Printing) {
    SetMatrix(mesh.clipFrame, clipFrame ? glm::inverse(clipFrame->WorldMatrix()) : Mat4(1.0f));
    glUniform1f(mesh.clipOffset, m.GetFloat("_ClipOffset", 1e30f));
    SetColor(mesh.interiorColor, m.GetColor("_InteriorColor", color));
    // Two-sided: the inside shows through the cut.
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  }
  // A mirroring transform turns the winding round.
  glFrontFace(glm::determinant(linear) < 0.0f ? GL_CW : GL_CCW);
  glBindVertexArray(gpu.vao);
  glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
  ++drawCalls;
}

void GlRenderer::State::UiQuad(Vec2 min, Vec2 size, Vec4 uv) {
  glUniform4f(ui.rect, min.x, min.y, size.x, size.y);
  glUniform4f(ui.uvRect, uv.x, uv.y, uv.z, uv.w);
  glBindVertexArray(quadVao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++drawCalls;
}

void GlRenderer::State::DrawBackground(Color clear, int width, int height) {
  glUseProgram(ui.id);
  glUniform2f(ui.screen, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(ui.kind, 3);
  glUniform1f(ui.radius, 0.0f);
  glUniform1f(ui.fill, 1.0f);
  glUniform1i(ui.fillVertical, 0);
  // A gentle fall from a lighter top to a deeper bottom reads as space rather than a wall.
  SetColor(ui.color, Color(glm::mix(Vec3(clear), Vec3(1.0f), 0.12f), 1.0f));
  SetColor(ui.color2, Color(Vec3(clear) * 0.72f, 1.0f));
  UiQuad(Vec2(0), Vec2(width, height));
}

// Darkens the corners a little, which keeps the eye on the middle of the view.
void GlRenderer::State::DrawVignette(int width, int height) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(ui.id);
  glUniform2f(ui.screen, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(ui.kind, 4);
  SetColor(ui.color, Color(0, 0, 0, 0.28f));
  UiQuad(Vec2(0), Vec2(width, height));
}

void GlRenderer::State::DrawImage(const UiDrawItem& item, const FrameLight& light) {
  const PictureTexture* texture = PictureFor(item.picture, light);
  Vec2 min = item.rect.min, size = item.rect.Size();
  if (texture && item.preserveAspect && texture->width > 0 && texture->height > 0) {
    const float scale = std::min(size.x / texture->width, size.y / texture->height);
    const Vec2 fitted = Vec2(texture->width, texture->height) * scale;
    min += (size - fitted) * 0.5f;
    size = fitted;
  }
  glUniform1i(ui.kind, texture ? 1 : 0);
  if (texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glUniform1i(ui.texture, 0);
  }
  SetColor(ui.color, item.color);
  glUniform1f(ui.radius, std::isfinite(item.cornerRadius) ? std::max(item.cornerRadius, 0.0f) : 0.0f);
  glUniform1f(ui.fill, std::isfinite(item.fillAmount) ? std::clamp(item.fillAmount, 0.0f, 1.0f) : 0.0f);
  glUniform1i(ui.fillVertical, item.fillMethod == FillMethod::Vertical ? 1 : 0);
  UiQuad(min, size, texture && texture->bottomUp ? Vec4(0, 1, 1, 0) : Vec4(0, 0, 1, 1));
}

void GlRenderer::State::DrawText(const UiDrawItem& item) {
  const int pixels = QuantizeTextSize(item.fontSize);
  const TextTexture* t = TextFor(item, pixels);
  if (!t) return;
  // A few percent off is invisible in size but not in sharpness: such texts stay 1:1.
  float scale = std::clamp(item.fontSize, 4.0f, 400.0f) / static_cast<float>(pixels);
  if (std::abs(scale - 1.0f) < 0.03f) scale = 1.0f;
  const Vec2 size = Vec2(t->width, t->height) * scale;
  const float pad = static_cast<float>(t->pad) * scale;
  static constexpr float kAnchor[] = {0.0f, 0.5f, 1.0f};  // by TextAlign: Left, Center, Right
  const float anchor = kAnchor[static_cast<int>(item.align)];
  const float x = glm::mix(item.rect.min.x - pad, item.rect.max.x + pad - size.x, anchor);
  Vec2 min(x, item.rect.Center().y - size.y * 0.5f);
  if (scale == 1.0f) min = glm::round(min);  // whole pixels keep small glyphs sharp
  glUniform1i(ui.kind, 2);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, t->id);
  glUniform1i(ui.texture, 0);
  SetColor(ui.color, item.color);
  glUniform2f(ui.texel, 1.0f / static_cast<float>(t->width), 1.0f / static_cast<float>(t->height));
  glUniform1f(ui.halo, static_cast<float>(t->halo));
  UiQuad(min, size);
}

void GlRenderer::State::DrawUi(const std::vector<UiDrawItem>& items, int width, int height,
                               const FrameLight& light) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(ui.id);
  glUniform2f(ui.screen, static_cast<float>(width), static_cast<float>(height));
  for (const UiDrawItem& item : items) {
    const Vec2 size = item.rect.Size();
    // Written so that NaN from a broken layout or animation skips the item too.
    if (!(item.color.a > 0.0f && size.x > 0.0f && size.y > 0.0f &&
          std::isfinite(item.rect.min.x + item.rect.min.y) && std::isfinite(size.x + size.y)))
      continue;
    if (item.kind == UiDrawItem::Kind::Image)
      DrawImage(item, light);
    else if (!item.text.empty() && item.fontSize > 0.0f && std::isfinite(item.fontSize))
      DrawText(item);
  }
}

// [SECTION] GlRenderer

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

}  // namespace

void GlRenderer::Render(const Scene& scene, int width, int height) {
  State& s = *state_;
  if (width <= 0 || height <= 0) return;
  ++s.frame;
  s.drawCalls = 0;
  const FrameLight light = SceneLight(scene);
  const std::vector<UiDrawItem> items = ui::CollectDrawList(scene);
  // Mesh icons switch the target, so every missing one is drawn before the frame begins.
  for (const UiDrawItem& item : items)
    if (item.kind == UiDrawItem::Kind::Image && item.picture && item.picture->iconMesh)
      s.PictureFor(item.picture, light);

  const Camera* camera = ActiveCamera(scene);
  Mat4 viewProjection(1.0f);
  Vec3 eye(0.0f);
  if (camera) {
    const SceneObject& o = camera->Owner();
    eye = o.WorldPosition();
    const Mat4 view = glm::inverse(glm::translate(Mat4(1.0f), eye) * glm::mat4_cast(o.WorldRotation()));
    const auto finiteOr = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    const float fov = glm::radians(std::clamp(finiteOr(camera->fieldOfViewDegrees, 50.0f), 1.0f, 179.0f));
    const float nearPlane = std::max(finiteOr(camera->nearPlane, 0.1f), 1e-4f);
    const float farPlane = std::max(finiteOr(camera->farPlane, 200.0f), nearPlane * 1.001f);
    viewProjection =
        glm::perspective(fov, static_cast<float>(width) / static_cast<float>(height), nearPlane, farPlane) *
        view;
    s.Gather(scene, eye);
  } else {
    s.opaque.clear();
    s.transparent.clear();
  }
  Mat4 lightViewProjection(1.0f);
  const bool shadows = s.ShadowPass(light.direction, lightViewProjection);

  s.scene.Ensure(width, height, s.samples, true);
  s.resolved.Ensure(width, height, 0, false);
  glBindFramebuffer(GL_FRAMEBUFFER, s.scene.fbo);
  glViewport(0, 0, width, height);
  const Color clear = camera ? camera->clearColor : Color(0.16f, 0.18f, 0.22f, 1.0f);
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  s.DrawBackground(clear, width, height);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  s.SetFrameUniforms(viewProjection, eye, light, lightViewProjection, shadows ? 0.6f : 0.0f);
  // The frame stays opaque: the 3D passes spend alpha on coverage and blending only.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  if (s.samples > 1) glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  for (const DrawEntry& e : s.opaque) s.DrawMesh(e.renderer->material, e.clipFrame, *e.mesh, e.model);
  glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const DrawEntry& e : s.transparent) s.DrawMesh(e.renderer->material, e.clipFrame, *e.mesh, e.model);
  glFrontFace(GL_CCW);
  if (camera) s.DrawVignette(width, height);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  s.DrawUi(items, width, height, light);
  glDepthMask(GL_TRUE);

  BlitColor(s.scene.fbo, s.resolved.fbo, width, height);
  BlitColor(s.resolved.fbo, 0, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindVertexArray(0);
  s.hasFrame = true;
  s.Sweep();
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  State& s = *state_;
  if (!s.hasFrame) return false;
  width = s.resolved.width;
  height = s.resolved.height;
  const size_t row = static_cast<size_t>(width) * 4;
  rgba.resize(row * height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolved.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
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

GlRendererStats GlRenderer::Stats() const {
  return {state_->drawCalls, state_->meshes.size(), state_->pictures.size(), state_->texts.size()};
}

}  // namespace sh
