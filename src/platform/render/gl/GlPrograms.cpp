// Shader programs: each is composed of the embedded GLSL files (src/platform/render/gl/shaders)
// behind a preamble chosen for the context at run time, so one source serves desktop GL 3.3,
// GLES 3.0 and WebGL 2. Linked programs are kept as driver binaries in the data folder
// where the driver offers them; a binary that is stale (another driver, other sources),
// damaged or refused is compiled again and replaced.
#include <array>
#include <cstring>
#include <string_view>

#include "platform/engine/DebugLog.h"
#include "platform/render/gl/GlRendererState.h"
#include "platform/storage/FileSystem.h"
#include "render/GlShaderSources.h"

namespace sh::gl {
namespace {

// Turns lists of embedded shader pieces into linked GL programs and keeps them in the slots of
// Programs. Build describes each program as a ProgramParts, and BuildOne puts the preamble and
// pieces together, asks BinaryCache for a matching binary, and otherwise compiles, links and
// stores the result. Locate then looks up the uniforms of the new program, so it has to follow the
// assignment of its id. Mesh programs without shadows are left out of Build and made by Mesh on
// first use, with the tap count and cache folder Build remembered. All of this needs a current GL
// context.
std::string_view Source(std::string_view name) {
  for (const shaders::Source& s : shaders::kAll)
    if (s.name == name) return s.text;
  return {};
}

// The name serves both in error messages and as the start of the cache file's name, so it has to
// differ between programs. The pieces are joined in the order listed.
struct ProgramParts {
  const char* name;
  std::vector<const char*> vertex, fragment;
  bool shadows;
  bool clip = false;  // cut along z of a clipping frame (the object on the print bed)
};

// The #version line has to come first in a shader, so this text goes before all pieces. GLSL ES
// has no default precision for floats in fragment shaders nor for shadow samplers, hence the
// precision lines. With shadows and 4 taps the text gains "#define SHADOW_TAPS 4"; without shadows
// neither define appears, whatever the tap count.
std::string Preamble(bool es, bool shadows, int taps, bool clip) {
  std::string text = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                          "precision highp sampler2DShadow;\n"
                        : "#version 330 core\n";
  if (shadows) text += "#define SHADOWS 1\n#define SHADOW_TAPS " + std::to_string(taps) + "\n";
  if (clip) text += "#define CLIP 1\n";
  return text;
}

std::string Compose(const std::string& preamble, const std::vector<const char*>& parts) {
  std::string text = preamble;
  for (const char* part : parts) {
    // A name that is not among the embedded sources adds nothing but the newline; the mistake
    // shows only when the shader fails to compile or link.
    text += Source(part);
    text += '\n';
  }
  return text;
}

// Returns a shader the caller must delete, or 0 with the driver's log in `error` and nothing left
// to free.
GLuint CompileShader(GLenum type, const std::string& source, const char* name, std::string& error) {
  const GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  // Zeroed, so the log reads as an empty string even if the driver writes nothing into it.
  std::array<char, 4096> log{};
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string("shader ") + name + " does not compile: " + log.data();
  glDeleteShader(shader);
  return 0;
}

bool Linked(GLuint program) {
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  return ok != 0;
}

GLuint CompileAndLink(const std::string& vertex, const std::string& fragment, const char* name,
                      bool retrievable, std::string& error) {
  const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, name, error);
  if (!vs) return 0;
  const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, name, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  // The hint takes effect at the next link, so it has to be set before glLinkProgram.
  if (retrievable) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them together with the program,
  // so both the success and failure paths below are covered.
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (Linked(program)) return program;
  std::array<char, 4096> log{};
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string("shader program ") + name + " does not link: " + log.data();
  glDeleteProgram(program);
  return 0;
}

// Passing an earlier result as `hash` carries on from it: hashing "b" onto the hash of "a" gives
// the same value as hashing "ab". PathFor chains its three strings this way.
uint64_t Fnv1a(std::string_view bytes, uint64_t hash = 1469598103934665603ull) {
  // The cast keeps bytes above 127 from being sign-extended, which would disturb the upper bits of
  // the hash.
  for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return hash;
}

std::string GlString(GLenum name) {
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  return s ? s : "";
}

// A cached binary: magic, format, length and checksum of the bytes, then the bytes. The
// file's name holds a hash of the driver and the sources, so another driver or changed
// sources look for another file.
constexpr char kMagic[8] = {'S', 'H', 'P', 'R', 'O', 'G', '1', '\n'};
// Copied to and from the file as raw memory, so a change of field order or size makes existing
// files unreadable and calls for another magic. The fields take 8 + 4 + 4 + 8 = 24 bytes; a binary
// of 1000 bytes gives a file of 1024 with `length` 1000.
struct CacheHeader {
  char magic[8];
  uint32_t format;
  uint32_t length;
  uint64_t checksum;
};

class BinaryCache {
 public:
  explicit BinaryCache(std::string folder) : folder_(std::move(folder)) {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    // An empty folder is the one sign that caching is off, whether the caller gave none or the
    // driver offers no binary format.
    if (formats <= 0) folder_.clear();
    driver_ = GlString(GL_VENDOR) + '\n' + GlString(GL_RENDERER) + '\n' + GlString(GL_VERSION);
  }
  bool Enabled() const { return !folder_.empty(); }

  // Both sources already contain the preamble, so a change of shadow taps or GLSL dialect leads to
  // another file as well.
  std::string PathFor(const char* name, const std::string& vertex, const std::string& fragment) const {
    const uint64_t hash = Fnv1a(fragment, Fnv1a(vertex, Fnv1a(driver_)));
    // 16 hex digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return folder_ + "/" + name + "-" + hex + ".bin";
  }

  // A linked program from the file, or 0.
  GLuint Load(const std::string& path) const {
    std::string error;
    // No program binary is anywhere near that large: such a file is not ours.
    const std::optional<std::string> bytes = RealFileSystem().ReadFile(path, error, 64u << 20);
    if (!bytes || bytes->size() < sizeof(CacheHeader)) return 0;
    CacheHeader h;
    // Copied out rather than read in place, since the string's bytes need not be aligned for the
    // header.
    std::memcpy(&h, bytes->data(), sizeof h);
    const std::string_view body(bytes->data() + sizeof h, bytes->size() - sizeof h);
    // The length check catches a file cut short, the checksum one altered at the same size. Both
    // come before the driver sees the bytes.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.length != body.size() ||
        Fnv1a(body) != h.checksum)
      return 0;
    const GLuint program = glCreateProgram();
    glProgramBinary(program, h.format, body.data(), static_cast<GLsizei>(body.size()));
    // A format the driver does not know raises a GL error, while a binary it refuses shows as a
    // failed link, so both are asked.
    if (glGetError() == GL_NO_ERROR && Linked(program)) return program;
    glDeleteProgram(program);
    return 0;
  }

  void Store(const std::string& path, const char* name, GLuint program) const {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    std::string bytes(sizeof(CacheHeader) + static_cast<size_t>(length), '\0');
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, bytes.data() + sizeof(CacheHeader));
    if (written <= 0) return;
    // The driver may write fewer bytes than it announced; length and checksum must cover only
    // those written, or Load would reject the file.
    bytes.resize(sizeof(CacheHeader) + static_cast<size_t>(written));
    CacheHeader h;
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = format;
    h.length = static_cast<uint32_t>(written);
    h.checksum = Fnv1a(std::string_view(bytes).substr(sizeof h));
    std::memcpy(bytes.data(), &h, sizeof h);
    IFileSystem& fs = RealFileSystem();
    if (!fs.CreateDirectories(folder_)) return;
    // Binaries of this program for other drivers or older sources are of no more use.
    const std::string prefix = std::string(name) + "-", file = path.substr(folder_.size() + 1);
    // A second dash after the prefix marks another program whose name merely starts the same: for
    // "lit", the prefix "lit-" also fits "lit-shadows-<hash>.bin", which must stay, while
    // "lit-<other hash>.bin" goes.
    for (const std::string& entry : fs.List(folder_))
      if (entry.rfind(prefix, 0) == 0 && entry != file && entry.find('-', prefix.size()) == std::string::npos)
        fs.Remove(folder_ + "/" + entry);
    // A failed write costs only a compile at the next start, so it is logged and not passed on.
    if (const FsResult r = AtomicWriteFile(fs, path, bytes); !r)
      DebugLog::Log("GlRenderer: program cache not written: " + r.message);
  }

 private:
  std::string folder_;
  std::string driver_;
};

}  // namespace

// Needs `id` to be a linked program. A uniform the program lacks or does not use gets location -1,
// which glUniform calls ignore, so one table serves all programs. The program is left in use
// afterwards.
void Program::Locate() {
  const std::pair<GLint*, const char*> table[] = {{&model, "uModel"},
                                                  {&viewProjection, "uViewProjection"},
                                                  {&normalMatrix, "uNormalMatrix"},
                                                  {&lightViewProjection, "uLightViewProjection"},
                                                  {&shadowNormalOffset, "uShadowNormalOffset"},
                                                  {&color, "uColor"},
                                                  {&color2, "uColor2"},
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
                                                  {&edgeCut, "uEdgeCut"},
                                                  {&inverseViewport, "uInverseViewport"},
                                                  {&vignette, "uVignette"},
                                                  {&screen, "uScreen"},
                                                  {&texture, "uTexture"}};
  for (const auto& [slot, name] : table) *slot = glGetUniformLocation(id, name);
  // Every sampler reads unit 0.
  glUseProgram(id);
  if (shadowMap >= 0) glUniform1i(shadowMap, 0);
  if (texture >= 0) glUniform1i(texture, 0);
}

namespace {

// This array and the names below are indexed by the value of MeshProgram, so their order must
// follow that enum.
const char* const kMeshFragments[] = {"lit.frag", "printing.frag", "unlit.frag"};
const char* const kMeshNames[][2] = {
    {"lit", "lit-shadows"}, {"printing", "printing-shadows"}, {"unlit", "unlit-shadows"}};

ProgramParts MeshParts(int kind, bool shadows) {
  return {kMeshNames[kind][shadows ? 1 : 0],
          {"mesh.vert"},
          {"common.glsl", kMeshFragments[kind]},
          shadows,
          kind == static_cast<int>(MeshProgram::Printing)};
}

// Links one program, from the cache when it holds it; 0 with `error` set when it does not build.
GLuint BuildOne(const ProgramParts& parts, int shadowTaps, BinaryCache& cache, int& fromCache, int& compiled,
                std::string& error) {
  const std::string preamble = Preamble(!GlIsDesktop(), parts.shadows, shadowTaps, parts.clip);
  const std::string vertex = Compose(preamble, parts.vertex), fragment = Compose(preamble, parts.fragment);
  const std::string path = cache.Enabled() ? cache.PathFor(parts.name, vertex, fragment) : "";
  GLuint id = cache.Enabled() ? cache.Load(path) : 0;
  if (id) {
    ++fromCache;
    return id;
  }
  // The retrievable hint is asked for only when the cache is on and Store will read the binary
  // back.
  id = CompileAndLink(vertex, fragment, parts.name, cache.Enabled(), error);
  if (!id) return 0;
  ++compiled;
  if (cache.Enabled()) cache.Store(path, parts.name, id);
  return id;
}

}  // namespace

// On failure the programs built so far stay in their slots and the caller has to call Release, as
// ApplyQuality does with its temporary set.
bool Programs::Build(int shadowTaps, const std::string& cacheFolder, std::string& error) {
  Release();
  taps_ = shadowTaps;
  cacheFolder_ = cacheFolder;
  BinaryCache cache(cacheFolder);
  struct Slot {
    Program* program;
    ProgramParts parts;
  };
  std::vector<Slot> slots;
  // Only index 1, the variant with shadows, is built here; index 0 is left to Mesh.
  for (int kind = 0; kind < static_cast<int>(MeshProgram::Count); ++kind)
    slots.push_back({&mesh[kind][1], MeshParts(kind, true)});
  slots.push_back({&depth, {"depth", {"depth.vert"}, {"depth.frag"}, false}});
  slots.push_back({&depthClip, {"depth-clip", {"depth.vert"}, {"depth_clip.frag"}, false, true}});
  slots.push_back({&backdrop, {"backdrop", {"backdrop.vert"}, {"common.glsl", "backdrop.frag"}, false}});
  slots.push_back({&copy, {"copy", {"copy.vert"}, {"copy.frag"}, false}});
  slots.push_back(
      {&ui[static_cast<int>(UiProgram::Solid)], {"ui-solid", {"ui.vert"}, {"ui_solid.frag"}, false}});
  slots.push_back({&ui[static_cast<int>(UiProgram::Rounded)],
                   {"ui-rounded", {"ui.vert"}, {"ui_shape.glsl", "ui_rounded.frag"}, false}});
  slots.push_back({&ui[static_cast<int>(UiProgram::Picture)],
                   {"ui-picture", {"ui.vert"}, {"ui_shape.glsl", "ui_picture.frag"}, false}});
  slots.push_back(
      {&ui[static_cast<int>(UiProgram::Text)], {"ui-text", {"ui.vert"}, {"ui_text.frag"}, false}});

  for (Slot& slot : slots) {
    const GLuint id = BuildOne(slot.parts, shadowTaps, cache, fromCache, compiled, error);
    if (!id) return false;
    slot.program->id = id;
    slot.program->Locate();
  }
  glUseProgram(0);
  return true;
}

// May compile in the middle of a frame and change the program in use, so callers should bind the
// result after this call. The result can have id 0 when its build failed.
const Program& Programs::Mesh(MeshProgram kind, bool shadows) {
  const int k = static_cast<int>(kind);
  Program& p = mesh[k][shadows ? 1 : 0];
  if (!shadows && !p.id && !lazyTried_[k]) {
    // Set before the build, so a program that fails is tried once and not again at each draw.
    lazyTried_[k] = true;
    BinaryCache cache(cacheFolder_);
    std::string error;
    p.id = BuildOne(MeshParts(k, false), taps_, cache, fromCache, compiled, error);
    // Never expected once the programs with shadows have built; drawing goes on without it.
    if (p.id)
      p.Locate();
    else
      DebugLog::Log("GlRenderer: " + error);
  }
  return p;
}

// Clearing the tried flag lets Mesh build the program again when it is next asked for, from the
// cache if it is on and holds it.
void Programs::ReleaseWithoutShadows() {
  for (int kind = 0; kind < static_cast<int>(MeshProgram::Count); ++kind) {
    if (mesh[kind][0].id) glDeleteProgram(mesh[kind][0].id);
    mesh[kind][0] = Program{};
    lazyTried_[kind] = false;
  }
}

// Slots go back to their defaults, so a second call finds no ids to delete. The tap count and
// cache folder are kept.
void Programs::Release() {
  auto release = [](Program& p) {
    if (p.id) glDeleteProgram(p.id);
    p = Program{};
  };
  for (auto& kind : mesh)
    for (Program& p : kind) release(p);
  for (Program* p : {&depth, &depthClip, &backdrop, &copy}) release(*p);
  for (Program& p : ui) release(p);
  // The counters therefore cover the latest Build and the programs Mesh added since.
  fromCache = compiled = 0;
  for (bool& tried : lazyTried_) tried = false;
}

}  // namespace sh::gl
