// What the passes draw with: offscreen targets, textures, and the caches of meshes,
// pictures, mesh icons and texts, each freed when it has gone unused for a while.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/DebugLog.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/gl/GlRendererState.h"

namespace sh {

namespace gl {

void Target::Release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteRenderbuffers(1, &color);
  if (depth) glDeleteRenderbuffers(1, &depth);
  if (texture) glDeleteTextures(1, &texture);
  *this = Target{};
}

void Target::Ensure(int w, int h, int wantedSamples, bool withDepth, bool sampled) {
  sampled = sampled && wantedSamples <= 1;
  if (fbo && w == width && h == height && wantedSamples == samples && (depth != 0) == withDepth &&
      (texture != 0) == sampled)
    return;
  Release();
  width = w;
  height = h;
  samples = wantedSamples;
  auto storage = [&](GLuint rb, GLenum format) {
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 1)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
  };
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (sampled) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  } else {
    glGenRenderbuffers(1, &color);
    storage(color, GL_RGBA8);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  }
  if (withDepth) {
    glGenRenderbuffers(1, &depth);
    storage(depth, GL_DEPTH_COMPONENT24);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    DebugLog::Log("GlRenderer: offscreen target is incomplete");
}

void BlitColor(GLuint from, GLuint to, int fromWidth, int fromHeight, int toWidth, int toHeight) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  const bool same = fromWidth == toWidth && fromHeight == toHeight;
  glBlitFramebuffer(0, 0, fromWidth, fromHeight, 0, 0, toWidth, toHeight, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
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

size_t TextKeyHash::operator()(const TextKey& k) const {
  return std::hash<std::string>()(k.text) ^ (static_cast<size_t>(k.pixels) << 3) ^ (k.bold ? 1u : 0u) ^
         (static_cast<size_t>(k.align) << 1);
}

int QuantizeTextSize(float pixels) {
  const float clamped = std::clamp(pixels, 4.0f, 400.0f);
  const float step = std::max(1.0f, std::round(clamped / 32.0f));
  return static_cast<int>(std::round(clamped / step) * step);
}

bool TextAtlas::Take(int width, int height, int& x, int& y) {
  if (width > kWidth || height > kHeight) return false;
  // Shelves in steps of 8 rows: the few sizes of text each find their own.
  const int rowsNeeded = (height + 7) / 8 * 8;
  const auto takeFrom = [&](Shelf& shelf) {
    for (auto span = shelf.free.begin(); span != shelf.free.end(); ++span) {
      if (span->width < width) continue;
      x = span->x;
      y = shelf.y;
      span->x += width;
      span->width -= width;
      if (span->width == 0) shelf.free.erase(span);
      return true;
    }
    return false;
  };
  for (Shelf& shelf : shelves)
    if (shelf.height == rowsNeeded && takeFrom(shelf)) return true;
  // An empty shelf a little taller will do.
  for (Shelf& shelf : shelves)
    if (shelf.height > rowsNeeded && shelf.height <= rowsNeeded * 2 && shelf.free.size() == 1 &&
        shelf.free[0].width == kWidth && takeFrom(shelf))
      return true;
  if (rows + rowsNeeded > kHeight) return false;
  shelves.push_back({rows, rowsNeeded, {{0, kWidth}}});
  rows += rowsNeeded;
  return takeFrom(shelves.back());
}

void TextAtlas::Give(int x, int y, int width) {
  const auto shelf = std::find_if(shelves.begin(), shelves.end(), [&](const Shelf& s) { return s.y == y; });
  if (shelf == shelves.end()) return;
  auto at = std::lower_bound(shelf->free.begin(), shelf->free.end(), x,
                             [](const Span& s, int value) { return s.x < value; });
  at = shelf->free.insert(at, {x, width});
  // Joined with the free spans it touches.
  if (at + 1 != shelf->free.end() && at->x + at->width == (at + 1)->x) {
    at->width += (at + 1)->width;
    shelf->free.erase(at + 1);
  }
  if (at != shelf->free.begin() && (at - 1)->x + (at - 1)->width == at->x) {
    (at - 1)->width += at->width;
    shelf->free.erase(at);
  }
  // Empty shelves at the bottom give their rows back.
  while (!shelves.empty() && shelves.back().free.size() == 1 && shelves.back().free[0].width == kWidth) {
    rows -= shelves.back().height;
    shelves.pop_back();
  }
}

void TextAtlas::Release() {
  if (id) glDeleteTextures(1, &id);
  id = 0;
  shelves.clear();
  rows = 0;
}

}  // namespace gl

namespace {

using namespace gl;

// Unused this many frames, a cached resource is freed.
constexpr uint64_t kMeshKeepFrames = 600;
constexpr uint64_t kPictureKeepFrames = 600;
constexpr uint64_t kTextKeepFrames = 90;
constexpr uint64_t kFontKeepFrames = 1800;
constexpr uint64_t kSweepEvery = 30;
// Taller texts (rows of them, a big title) get a texture of their own.
constexpr int kAtlasTallest = 128;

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

// The dark edge that lets light text stand out on any background: an outline `halo` texels
// round the glyphs and a drop shadow below them. Spread out once here, it costs the text
// shader one texture lookup instead of ten.
std::vector<uint8_t> WithDarkEdge(const std::vector<uint8_t>& coverage, int width, int height, int halo) {
  const auto at = [&](int x, int y) {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return coverage[static_cast<size_t>(y) * width + x] / 255.0f;
  };
  const auto sample = [&](float x, float y) {  // bilinear, as the shader's lookup was
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = x - fx, ty = y - fy;
    return glm::mix(glm::mix(at(ix, iy), at(ix + 1, iy), tx),
                    glm::mix(at(ix, iy + 1), at(ix + 1, iy + 1), tx), ty);
  };
  Vec2 offsets[8];
  for (int i = 0; i < 8; ++i)
    offsets[i] = Vec2(std::cos(i * 0.7853982f), std::sin(i * 0.7853982f)) * static_cast<float>(halo);
  std::vector<uint8_t> rg(static_cast<size_t>(width) * height * 2);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float outline = 0.0f;
      for (const Vec2& o : offsets) outline = std::max(outline, sample(x + o.x, y + o.y));
      const float drop = sample(static_cast<float>(x), y - 1.4f * halo);
      const float dark = std::max(outline * 0.45f, drop * 0.5f);
      const size_t i = (static_cast<size_t>(y) * width + x) * 2;
      rg[i] = coverage[static_cast<size_t>(y) * width + x];
      rg[i + 1] = static_cast<uint8_t>(std::lround(std::clamp(dark, 0.0f, 1.0f) * 255.0f));
    }
  return rg;
}

// A premultiplied RGBA texture with its mipmaps made here, each level the 2x2 average of the
// one above. GL's glGenerateMipmap would do the same, but a software rasteriser compiles its
// blit shaders the first time it is called, which stalled the first frame by 170 ms.
GLuint CreateMipmappedTexture(int width, int height, std::vector<uint8_t> level) {
  const GLuint id = CreateTexture(width, height, GL_RGBA8, GL_RGBA, level.data(), false);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  int w = width, h = height;
  for (GLint n = 1; w > 1 || h > 1; ++n) {
    const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    std::vector<uint8_t> next(static_cast<size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x)
        for (int k = 0; k < 4; ++k) {
          // An odd side folds its last texel into the last of the next level.
          const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
          const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
          const auto at = [&](int px, int py) { return level[(static_cast<size_t>(py) * w + px) * 4 + k]; };
          next[(static_cast<size_t>(y) * nw + x) * 4 + k] =
              static_cast<uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
        }
    glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    level = std::move(next);
    w = nw;
    h = nh;
  }
  return id;
}

// Splits triangles [begin, end) of `order` at the median of their centres along the longest
// side, `depth` times, and adds a box for each group.
void SplitParts(const std::vector<Vec3>& positions, const std::vector<uint32_t>& indices,
                std::vector<uint32_t>& order, size_t begin, size_t end, int depth,
                std::vector<MeshPart>& out) {
  MeshPart box{Vec3(1e30f), Vec3(-1e30f)};
  Vec3 centreLo(1e30f), centreHi(-1e30f);
  const auto centre = [&](uint32_t t) {
    return (positions[indices[t * 3]] + positions[indices[t * 3 + 1]] + positions[indices[t * 3 + 2]]) / 3.0f;
  };
  for (size_t i = begin; i < end; ++i) {
    for (int k = 0; k < 3; ++k) {
      const Vec3 p = positions[indices[order[i] * 3 + k]];
      box.lo = glm::min(box.lo, p);
      box.hi = glm::max(box.hi, p);
    }
    const Vec3 c = centre(order[i]);
    centreLo = glm::min(centreLo, c);
    centreHi = glm::max(centreHi, c);
  }
  if (depth == 0 || end - begin <= 2) {
    if (begin < end) out.push_back(box);
    return;
  }
  // At the middle of the longest side of the centres' box: pieces apart in space (the
  // posts of a frame) come apart, where a split into halves by count would mix them.
  const Vec3 side = centreHi - centreLo;
  const int axis = side.x >= side.y && side.x >= side.z ? 0 : side.y >= side.z ? 1 : 2;
  const float cut = (centreLo[axis] + centreHi[axis]) * 0.5f;
  const auto split = std::partition(order.begin() + static_cast<std::ptrdiff_t>(begin),
                                    order.begin() + static_cast<std::ptrdiff_t>(end),
                                    [&](uint32_t t) { return centre(t)[axis] < cut; });
  size_t middle = static_cast<size_t>(split - order.begin());
  if (middle == begin || middle == end) middle = begin + (end - begin) / 2;  // all centres alike
  SplitParts(positions, indices, order, begin, middle, depth - 1, out);
  SplitParts(positions, indices, order, middle, end, depth - 1, out);
}

}  // namespace

namespace {

// True when the triangles are exactly the six faces of the box round the positions, each
// face covered once (a slab or a wall of twelve triangles): such a mesh is that solid box.
bool IsClosedBox(const std::vector<Vec3>& positions, const std::vector<uint32_t>& indices, Vec3& lo, Vec3& hi) {
  constexpr size_t kMostTriangles = 64;
  if (indices.empty() || indices.size() / 3 > kMostTriangles) return false;
  lo = Vec3(1e30f);
  hi = Vec3(-1e30f);
  for (const uint32_t i : indices) {
    lo = glm::min(lo, positions[i]);
    hi = glm::max(hi, positions[i]);
  }
  const Vec3 size = hi - lo;
  if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) || !std::isfinite(size.x + size.y + size.z)) return false;
  const float tolerance = 1e-5f * std::max({size.x, size.y, size.z, 1.0f});
  // On which face of the box a point lies along each axis: -1 at lo, 1 at hi, 0 neither.
  const auto side = [&](const Vec3& p, int axis) {
    if (std::abs(p[axis] - lo[axis]) <= tolerance) return -1;
    if (std::abs(p[axis] - hi[axis]) <= tolerance) return 1;
    return 0;
  };
  float area[3][2] = {};
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const Vec3 &a = positions[indices[t]], &b = positions[indices[t + 1]], &c = positions[indices[t + 2]];
    const Vec3 n = glm::cross(b - a, c - a);
    int axis = -1;
    for (int k = 0; k < 3; ++k)
      if (std::abs(n[k]) > 0.0f && std::abs(n[(k + 1) % 3]) <= tolerance * std::abs(n[k]) &&
          std::abs(n[(k + 2) % 3]) <= tolerance * std::abs(n[k]))
        axis = k;
    if (axis < 0) return false;  // a slanted or degenerate triangle
    const int face = side(a, axis);
    if (face == 0 || side(b, axis) != face || side(c, axis) != face) return false;
    // Facing out of the box.
    if ((n[axis] > 0.0f) != (face > 0)) return false;
    area[axis][face > 0] += std::abs(n[axis]) * 0.5f;
  }
  for (int k = 0; k < 3; ++k) {
    const float faceArea = size[(k + 1) % 3] * size[(k + 2) % 3];
    for (const float covered : area[k])
      if (std::abs(covered - faceArea) > 1e-3f * faceArea) return false;
  }
  return true;
}

}  // namespace

const GpuMesh* GlRenderer::State::UploadMesh(const Mesh& m) {
  if (const auto it = meshes.find(m.id); it != meshes.end()) {
    it->second.lastUsed = frameNumber;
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
  gpu.lastUsed = frameNumber;
  std::vector<uint32_t> order(indices.size() / 3);
  for (uint32_t t = 0; t < order.size(); ++t) order[t] = t;
  SplitParts(m.positions, indices, order, 0, order.size(), 5, gpu.parts);
  gpu.closedBox = IsClosedBox(m.positions, indices, gpu.boxLo, gpu.boxHi);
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
    it->second.lastUsed = frameNumber;
    return &it->second;
  }
  PictureTexture t;
  t.owner = picture;
  t.lastUsed = frameNumber;
  t.serial = ++textureSerial;
  if (picture->iconMesh) {
    t.width = t.height = std::clamp(options.iconSize, 16, static_cast<int>(maxTexture));
    t.bottomUp = true;
    t.id = CreateTexture(t.width, t.height, GL_RGBA8, GL_RGBA, nullptr, true);
    RenderIcon(*picture->iconMesh, picture->iconColor, light, t.id);
  } else {
    const size_t expected =
        static_cast<size_t>(std::max(picture->width, 0)) * std::max(picture->height, 0) * 4;
    if (expected == 0 || picture->width > maxTexture || picture->height > maxTexture) return nullptr;
    const std::vector<uint8_t>& pixels = picture->Pixels();  // an icon is painted here, at its first use
    if (pixels.size() != expected) return nullptr;
    // Premultiplied once here, so filtering and mipmaps never bleed dark fringes.
    std::vector<uint8_t> premultiplied(pixels);
    for (size_t i = 0; i < premultiplied.size(); i += 4)
      for (int k = 0; k < 3; ++k)
        premultiplied[i + k] =
            static_cast<uint8_t>((premultiplied[i + k] * premultiplied[i + 3] + 127) / 255);
    // A painted picture's pixels now live in the texture; painted again should it be freed.
    picture->ReleasePaintedPixels();
    t.width = picture->width;
    t.height = picture->height;
    t.id = CreateMipmappedTexture(t.width, t.height, std::move(premultiplied));
  }
  return &pictures.emplace(picture.get(), std::move(t)).first->second;
}

// A three-quarter view from the front right and above, the mesh filling the square, lit
// like the scene, on a transparent background (so the texture comes out premultiplied).
// Icons are drawn once, so they always get multisampling, whatever the quality level.
void GlRenderer::State::RenderIcon(const Mesh& m, Color color, const FrameLight& light, GLuint texture) {
  const int size = std::clamp(options.iconSize, 16, static_cast<int>(maxTexture));
  icon.Ensure(size, size, std::min(4, maxSamples), true);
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
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const Program& p = programs.Mesh(MeshProgram::Lit, false);
  UseMeshProgram(p, projection * view, eye, iconLight, Mat4(1.0f), 0.0f, size, size);
  DrawMesh(p, Material(ShaderKind::Lit, Color(Vec3(color), 1.0f)), nullptr, *gpu, Mat4(1.0f));
  glFrontFace(GL_CCW);

  glBindFramebuffer(GL_FRAMEBUFFER, iconResolveFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  BlitColor(icon.fbo, iconResolveFbo, size, size, size, size);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGenerateMipmap(GL_TEXTURE_2D);
}

TTF_Font* GlRenderer::State::FontFor(int pixels, bool bold) {
  const FontKey key{pixels, bold};
  if (const auto it = fonts.find(key); it != fonts.end()) {
    it->second.lastUsed = frameNumber;
    return it->second.font;
  }
  Font f;
  f.lastUsed = frameNumber;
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
    it->second.lastUsed = frameNumber;
    return it->second.id ? &it->second : nullptr;
  }
  TextTexture t;
  t.lastUsed = frameNumber;
  t.serial = ++textureSerial;
  TTF_Font* font = FontFor(pixels, item.bold);
  if (!font) return nullptr;

  struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };
  const std::vector<std::string> lines = SplitLines(item.text);
  std::vector<std::unique_ptr<SDL_Surface, SurfaceFree>> rendered;
  int widest = 0;
  for (const std::string& line : lines) {
    // Shaded (one 8-bit palette surface) is a quarter of Blended's bytes and keeps the same
    // antialiased coverage, which is all the texture holds.
    SDL_Surface* s = line.empty() ? nullptr
                                  : TTF_RenderUTF8_Shaded(font, line.c_str(), SDL_Color{255, 255, 255, 255},
                                                          SDL_Color{0, 0, 0, 255});
    if (s) widest = std::max(widest, s->w);
    rendered.emplace_back(s);
  }
  const int halo = std::clamp(static_cast<int>(std::lround(pixels * 0.045f)), 1, 4);
  t.pad = halo * 2 + 2;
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
    const SDL_Palette* palette = s->format->palette;
    for (int y = 0; y < s->h && y0 + y < t.height; ++y) {
      const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < s->w && x0 + x < t.width; ++x)
        coverage[static_cast<size_t>(y0 + y) * t.width + x0 + x] =
            palette && row[x] < palette->ncolors ? palette->colors[row[x]].r : row[x];
    }
    SDL_UnlockSurface(s);
  }
  const std::vector<uint8_t> rg = WithDarkEdge(coverage, t.width, t.height, halo);
  // Into a room of the atlas with an empty border of one texel, or, when none is free (or
  // the text is too large for one), into a texture of its own.
  int x = 0, y = 0;
  t.roomWidth = t.width + 2;
  t.roomHeight = t.height + 2;
  if (!textAtlas.id) {
    textAtlas.id = CreateTexture(TextAtlas::kWidth, TextAtlas::kHeight, GL_RG8, GL_RG, nullptr, false);
    if (!textAtlas.id) textAtlas.Release();
  }
  if (textAtlas.id && t.roomHeight <= kAtlasTallest && textAtlas.Take(t.roomWidth, t.roomHeight, x, y)) {
    std::vector<uint8_t> room(static_cast<size_t>(t.roomWidth) * t.roomHeight * 2, 0);
    for (int row = 0; row < t.height; ++row)
      std::copy_n(&rg[static_cast<size_t>(row) * t.width * 2], static_cast<size_t>(t.width) * 2,
                  &room[(static_cast<size_t>(row + 1) * t.roomWidth + 1) * 2]);
    glBindTexture(GL_TEXTURE_2D, textAtlas.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, t.roomWidth, t.roomHeight, GL_RG, GL_UNSIGNED_BYTE, room.data());
    t.id = textAtlas.id;
    t.inAtlas = true;
    t.roomX = x;
    t.roomY = y;
    constexpr float kU = 1.0f / TextAtlas::kWidth, kV = 1.0f / TextAtlas::kHeight;
    t.uv = Vec4((x + 1) * kU, (y + 1) * kV, (x + 1 + t.width) * kU, (y + 1 + t.height) * kV);
  } else {
    t.id = CreateTexture(t.width, t.height, GL_RG8, GL_RG, rg.data(), false);
  }
  return &texts.emplace(lookupKey, std::move(t)).first->second;
}

void GlRenderer::State::FreeText(TextTexture& t) {
  if (t.inAtlas)
    textAtlas.Give(t.roomX, t.roomY, t.roomWidth);
  else if (t.id)
    glDeleteTextures(1, &t.id);
  t.id = 0;
  t.inAtlas = false;
}

void GlRenderer::State::Sweep() {
  if (frameNumber % kSweepEvery != 0) return;
  // Drops the entries of `cache` unused for more than `keep` frames, or `gone`, freeing each
  // with `release`.
  const auto sweep = [this](auto& cache, uint64_t keep, auto&& gone, auto&& release) {
    for (auto it = cache.begin(); it != cache.end();) {
      if (frameNumber - it->second.lastUsed <= keep && !gone(it->second)) {
        ++it;
        continue;
      }
      release(it->second);
      it = cache.erase(it);
    }
  };
  const auto never = [](const auto&) { return false; };
  sweep(meshes, kMeshKeepFrames, never, [](auto& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  });
  sweep(
      pictures, kPictureKeepFrames, [](const auto& t) { return t.owner.expired(); },
      [](auto& t) {
        if (t.id) glDeleteTextures(1, &t.id);
      });
  sweep(texts, kTextKeepFrames, never, [this](auto& t) { FreeText(t); });
  sweep(fonts, kFontKeepFrames, never, [](auto& f) {
    if (f.font) TTF_CloseFont(f.font);
  });
}

}  // namespace sh
