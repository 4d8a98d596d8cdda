// What changed since the last frame. An idle game's screen mostly holds still: the room, the
// shelves and most of the UI are the same from one frame to the next, and only a printer's
// head, the object it prints and a counter move. Drawing all of it again costs a software
// renderer (and a phone's battery) the whole screen's pixels every frame, so each frame is
// compared with the last one drawn and only the parts that differ are drawn again, into the
// frame target that still holds the rest.
//
// A frame is drawn whole when anything that reaches every pixel differs (the screen size,
// the 3D view's resolution, the camera, the light, the shadow map's box, a quality level).
// Otherwise the parts to draw again are where a mesh that changed (moved, turned, changed
// colour or cut height, appeared or went) lies on screen before and after, the shadow it
// can cast there, and where a UI quad that changed lies before and after.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>

#include "platform/engine/Scene.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/gl/GlRendererState.h"

namespace sh {
namespace {

using namespace gl;

// At most this many rectangles a frame; more are merged, the pair that wastes least first.
constexpr size_t kMaxRects = 4;
// A frame whose changes cover more of the screen than this is drawn whole.
constexpr float kWholeFraction = 0.6f;
// Screen pixels of a changed shadow's bounds on a receiver past which, where the map is not
// read back, they are made exact.
constexpr float kLargeShadowReach = 48.0f * 48.0f;

// The screen rectangle of eight corners (a box in any frame, corners by bits x, y, z) seen
// through `toClip`; the parts behind the camera's near plane are cut off first.
PixelBox ProjectCorners(const Mat4& toClip, const Vec3 (&corners)[8], int width, int height) {
  Vec4 clip[8];
  for (int i = 0; i < 8; ++i) clip[i] = toClip * Vec4(corners[i], 1.0f);
  PixelBox box;
  const auto add = [&](const Vec4& c) {
    const float x = c.x / c.w, y = c.y / c.w;
    box.Add((x * 0.5f + 0.5f) * static_cast<float>(width), (0.5f - y * 0.5f) * static_cast<float>(height));
  };
  // In front of the near plane: z >= -w.
  const auto front = [](const Vec4& c) { return c.z + c.w >= 0.0f && c.w > 1e-6f; };
  for (int i = 0; i < 8; ++i) {
    if (front(clip[i])) add(clip[i]);
    for (const int bit : {1, 2, 4}) {
      if (i & bit) continue;
      const Vec4 &a = clip[i], &b = clip[i | bit];
      if (front(a) == front(b)) continue;
      // Where the edge crosses the near plane.
      const float da = a.z + a.w, db = b.z + b.w;
      const Vec4 p = glm::mix(a, b, da / (da - db));
      if (p.w > 1e-6f) add(p);
    }
  }
  if (box.Empty() && box.x0 <= box.x1 && box.y0 <= box.y1) {
    // A box seen edge-on still covers its line of pixels.
    box.x1 = box.x0 + 1.0f;
    box.y1 = box.y0 + 1.0f;
  }
  box.x0 = std::max(box.x0, 0.0f);
  box.y0 = std::max(box.y0, 0.0f);
  box.x1 = std::min(box.x1, static_cast<float>(width));
  box.y1 = std::min(box.y1, static_cast<float>(height));
  return box;
}

PixelBox Grown(PixelBox b, float by) {
  if (b.Empty()) return b;
  b.x0 -= by;
  b.y0 -= by;
  b.x1 += by;
  b.y1 += by;
  return b;
}

// Joins every pair of overlapping rectangles until none overlap. A pass leaves each rectangle
// apart from the ones after it; a later one that grew may reach an earlier one, so passes
// repeat until one joins nothing (one or two, as a rule).
void JoinOverlapping(std::vector<PixelBox>& rects) {
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size();) {
        if (!rects[i].Overlaps(rects[j])) {
          ++j;
          continue;
        }
        rects[i].Add(rects[j]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
        j = i + 1;  // grown: the ones passed over may reach it now
      }
  }
}

// Merges overlapping rectangles, then the cheapest pairs until at most `most` are left.
// Both look at every pair, so a long list (a frame where many meshes moved and their shadows
// may fall on any part of what lies below, as where the shadow map cannot be read back: one
// box per column and receiving part, thousands) is first gathered by where the boxes lie:
// those whose centres share a cell of an 8 x 8 grid over them all become one, so no more than
// 64 are left and none joins boxes far apart.
void Merge(std::vector<PixelBox>& rects, size_t most) {
  constexpr size_t kExactUpTo = 64;
  constexpr int kCells = 8;
  rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelBox& b) { return b.Empty(); }),
              rects.end());
  if (rects.size() > std::max(most, kExactUpTo)) {
    PixelBox all;
    for (const PixelBox& r : rects) all.Add(r);
    const float cellW = std::max(all.x1 - all.x0, 1.0f) / kCells, cellH = std::max(all.y1 - all.y0, 1.0f) / kCells;
    PixelBox cells[kCells * kCells];
    for (const PixelBox& r : rects) {
      const int cx = std::clamp(static_cast<int>(((r.x0 + r.x1) * 0.5f - all.x0) / cellW), 0, kCells - 1);
      const int cy = std::clamp(static_cast<int>(((r.y0 + r.y1) * 0.5f - all.y0) / cellH), 0, kCells - 1);
      cells[cy * kCells + cx].Add(r);
    }
    rects.clear();
    for (const PixelBox& c : cells)
      if (!c.Empty()) rects.push_back(c);
  }
  JoinOverlapping(rects);
  while (rects.size() > most) {
    size_t bi = 0, bj = 1;
    float best = 1e30f;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        PixelBox u = rects[i];
        u.Add(rects[j]);
        const float waste = u.Area() - rects[i].Area() - rects[j].Area();
        if (waste < best) {
          best = waste;
          bi = i;
          bj = j;
        }
      }
    rects[bi].Add(rects[bj]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    // A union may now overlap a third one.
    JoinOverlapping(rects);
  }
}

bool OnlyTheCutMoved(const MeshRecord& before, const MeshRecord& now) {
  MeshRecord same = before;
  same.clipOffset = now.clipOffset;
  return now.shader == static_cast<int>(ShaderKind::Printing) && same.Same(now) &&
         std::abs(now.clipOffset) < 1e6f && std::abs(before.clipOffset) < 1e6f;
}

// The part of a printing mesh's bounds between two cut heights (along z of its clipping
// frame), with room for the soft edge the shader gives the cut; in world bounds.
std::pair<Vec3, Vec3> CutBand(const MeshRecord& r, float otherOffset) {
  constexpr float kEdge = 0.1f;
  const Mat4 toClip = glm::inverse(r.clipFrame);
  Vec3 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    const Vec3 p(toClip * Vec4((i & 1) ? r.worldMax.x : r.worldMin.x, (i & 2) ? r.worldMax.y : r.worldMin.y,
                               (i & 4) ? r.worldMax.z : r.worldMin.z, 1.0f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  lo.z = std::max(lo.z, std::min(r.clipOffset, otherOffset) - kEdge);
  hi.z = std::min(hi.z, std::max(r.clipOffset, otherOffset) + kEdge);
  if (lo.z > hi.z) return {Vec3(0.0f), Vec3(-1.0f)};  // no part of the mesh in the band
  Vec3 worldLo(1e30f), worldHi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    const Vec3 p(r.clipFrame *
                 Vec4((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1.0f));
    worldLo = glm::min(worldLo, p);
    worldHi = glm::max(worldHi, p);
  }
  return {worldLo, worldHi};
}

MeshRecord RecordOf(const DrawEntry& e) {
  MeshRecord r;
  const Material& m = e.renderer->material;
  r.model = e.model;
  r.mesh = e.renderer->mesh ? e.renderer->mesh->id : 0;
  r.shader = static_cast<int>(m.Shader());
  r.color = m.GetColor("_Color");
  r.opaque = r.color.a >= 0.999f;
  if (m.Shader() == ShaderKind::Printing) {
    r.interior = m.GetColor("_InteriorColor", r.color);
    r.clipOffset = m.GetFloat("_ClipOffset", 1e30f);
    if (e.clipFrame) r.clipFrame = e.clipFrame->WorldMatrix();
  }
  r.worldMin = e.worldMin;
  r.worldMax = e.worldMax;
  return r;
}

}  // namespace

namespace gl {

PixelBox ScreenBoxOf(const Mat4& viewProjection, Vec3 lo, Vec3 hi, int width, int height) {
  Vec3 corners[8];
  for (int i = 0; i < 8; ++i)
    corners[i] = Vec3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
  return ProjectCorners(viewProjection, corners, width, height);
}

}  // namespace gl

bool GlRenderer::State::FindChanges(const FrameKey& key, const FrameView& view, int width, int height) {
  changedScreen.clear();
  changedShadow.clear();
  shadowColumns.clear();
  shadowColumnsRead = false;
  const bool whole = redrawAll || !hasFrame || !(key == lastKey);
  redrawAll = false;
  lastKey = key;

  const auto changedBox = [&](Vec3 worldMin, Vec3 worldMax, bool opaque) {
    if (whole || !key.has3d || !(worldMin.x <= worldMax.x)) return;
    changedScreen.push_back(ScreenBoxOf(view.viewProjection, worldMin, worldMax, width, height));
    // A mesh that can darken nothing in view is not in the shadow map (FitShadow).
    if (!key.shadows || !opaque || !MayShadeTheView(worldMin, worldMax)) return;
    // Its shadow: the texels its bounds cover in the map, and what lies under them, from
    // the mesh down to the farthest receiver along the light (narrowed once the map is
    // drawn, where the driver lets the map be read).
    Vec3 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
      const Vec3 p(lightView * Vec4((i & 1) ? worldMax.x : worldMin.x, (i & 2) ? worldMax.y : worldMin.y,
                                    (i & 4) ? worldMax.z : worldMin.z, 1.0f));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    if (hi.z < shadowFarthest) return;  // beyond everything that receives a shadow
    PixelBox texels;
    texels.Add((lo.x - shadowCorner.x) / shadowTexelSize, (lo.y - shadowCorner.y) / shadowTexelSize);
    texels.Add((hi.x - shadowCorner.x) / shadowTexelSize, (hi.y - shadowCorner.y) / shadowTexelSize);
    const float size = static_cast<float>(shadowSize);
    if (texels.x1 < 0.0f || texels.y1 < 0.0f || texels.x0 > size || texels.y0 > size) return;
    changedShadow.push_back(Grown(texels, 2.0f));
    shadowColumns.push_back({texels, shadowFarthest, hi.z});
  };
  const auto changedMesh = [&](const MeshRecord& r) { changedBox(r.worldMin, r.worldMax, r.opaque); };

  // Meshes: each compared with its record from the last frame; those gone count too.
  for (const std::vector<DrawEntry>* list : {&opaque, &transparent})
    for (const DrawEntry& e : *list) {
      const MeshRecord record = RecordOf(e);
      const auto [it, added] = lastMeshes.try_emplace(e.renderer, record);
      if (added) {
        changedMesh(record);
      } else if (!it->second.Same(record)) {
        if (OnlyTheCutMoved(it->second, record)) {
          // A print that grew changed only between its old and new cut heights.
          const auto [lo, hi] = CutBand(record, it->second.clipOffset);
          changedBox(lo, hi, record.opaque);
        } else {
          changedMesh(it->second);
          changedMesh(record);
        }
        it->second = record;
      }
      it->second.frame = frameNumber;
    }
  for (auto it = lastMeshes.begin(); it != lastMeshes.end();) {
    if (it->second.frame == frameNumber) {
      ++it;
      continue;
    }
    changedMesh(it->second);
    it = lastMeshes.erase(it);
  }
  // Whole texels inside the map, as the scissor and the read-back take them.
  for (PixelBox& b : changedShadow) {
    const float size = static_cast<float>(shadowSize);
    b = {std::clamp(std::floor(b.x0), 0.0f, size), std::clamp(std::floor(b.y0), 0.0f, size),
         std::clamp(std::ceil(b.x1), 0.0f, size), std::clamp(std::ceil(b.y1), 0.0f, size)};
  }
  Merge(changedShadow, kMaxRects);

  // UI quads: compared one for one when there are as many as last frame; otherwise the run
  // between the same first quads and the same last ones changed (an item came or went).
  if (!whole) {
    const auto quadBox = [](const UiVertex* v) {
      PixelBox b;
      for (int k = 0; k < 4; ++k) b.Add(v[k].position[0], v[k].position[1]);
      return Grown(b, 1.0f);
    };
    const size_t now = uiTags.size(), before = lastUiTags.size();
    const auto same = [&](size_t i, size_t j) {
      return uiTags[i] == lastUiTags[j] && std::equal(reinterpret_cast<const char*>(&uiVertices[i * 4]),
                                                      reinterpret_cast<const char*>(&uiVertices[i * 4 + 4]),
                                                      reinterpret_cast<const char*>(&lastUiVertices[j * 4]));
    };
    if (now == before) {
      for (size_t i = 0; i < now; ++i)
        if (!same(i, i)) {
          uiChanged.push_back(quadBox(&uiVertices[i * 4]));
          uiChanged.push_back(quadBox(&lastUiVertices[i * 4]));
        }
    } else {
      size_t first = 0;
      while (first < now && first < before && same(first, first)) ++first;
      size_t last = 0;
      while (last < now - first && last < before - first && same(now - 1 - last, before - 1 - last)) ++last;
      for (size_t i = first; i < now - last; ++i) uiChanged.push_back(quadBox(&uiVertices[i * 4]));
      for (size_t j = first; j < before - last; ++j) uiChanged.push_back(quadBox(&lastUiVertices[j * 4]));
    }
  }
  lastUiVertices = uiVertices;
  lastUiTags = uiTags;
  return !whole;
}

bool GlRenderer::State::NarrowShadowChange(const std::vector<uint16_t>& before,
                                           const std::vector<uint16_t>& after,
                                           const std::vector<PixelBox>& rects) {
  // The map keeps the depth nearest the light at each texel. Where it went from a to b, only
  // points with a depth between a and b were shadowed and now are not, or the other way
  // round: the column narrows to the texels that changed and to those depths.
  shadowColumns.clear();
  shadowColumnsRead = true;
  // In tiles of the map, each with the span of depths that changed in it: the shadow of a
  // bar that moved is a thin strip, and a single box round all of it would be wide.
  constexpr int kTile = 16;
  const auto toZ = [&](float d) { return -(shadowDepthNear + d * (shadowDepthFar - shadowDepthNear)); };
  size_t offset = 0;
  for (const PixelBox& r : rects) {
    const int x0 = static_cast<int>(r.x0), y0 = static_cast<int>(r.y0);
    const int w = static_cast<int>(r.x1) - x0, h = static_cast<int>(r.y1) - y0;
    if (w <= 0 || h <= 0) continue;
    if (offset + static_cast<size_t>(w) * h > std::min(before.size(), after.size())) return false;
    for (int ty = 0; ty < h; ty += kTile)
      for (int tx = 0; tx < w; tx += kTile) {
        PixelBox texels;
        float nearest = 1.0f, farthest = 0.0f;
        for (int y = ty; y < std::min(ty + kTile, h); ++y)
          for (int x = tx; x < std::min(tx + kTile, w); ++x) {
            const size_t i = offset + static_cast<size_t>(y) * w + x;
            if (before[i] == after[i]) continue;
            const float a = before[i] / 65535.0f, b = after[i] / 65535.0f;
            texels.Add(static_cast<float>(x0 + x), static_cast<float>(y0 + y));
            texels.Add(static_cast<float>(x0 + x + 1), static_cast<float>(y0 + y + 1));
            nearest = std::min({nearest, a, b});
            farthest = std::max({farthest, a, b});
          }
        // Depth in the map to the light's view z (which grows toward the light).
        if (!texels.Empty()) shadowColumns.push_back({texels, toZ(farthest), toZ(nearest)});
      }
    offset += static_cast<size_t>(w) * h;
  }
  return true;
}

void GlRenderer::State::AddShadowReach(const FrameView& view, int width, int height) {
  if (shadowColumns.empty()) return;
  // The visible meshes' parts in the light's view.
  receivers.clear();
  for (const std::vector<DrawEntry>* list : {&opaque, &transparent})
    for (const DrawEntry& e : *list) {
      if (!e.visible) continue;
      // Each part of the mesh on its own: a frame of bars round the printer's head
      // receives its shadow only on the bars.
      for (const MeshPart& part : e.mesh->parts) {
        Receiver r{Vec3(1e30f), Vec3(-1e30f), Vec3(1e30f), Vec3(-1e30f)};
        for (int i = 0; i < 8; ++i) {
          const Vec3 w(e.model * Vec4((i & 1) ? part.hi.x : part.lo.x, (i & 2) ? part.hi.y : part.lo.y,
                                      (i & 4) ? part.hi.z : part.lo.z, 1.0f));
          r.worldLo = glm::min(r.worldLo, w);
          r.worldHi = glm::max(r.worldHi, w);
        }
        for (int i = 0; i < 8; ++i) {
          const Vec3 p(lightView * Vec4((i & 1) ? r.worldHi.x : r.worldLo.x,
                                        (i & 2) ? r.worldHi.y : r.worldLo.y,
                                        (i & 4) ? r.worldHi.z : r.worldLo.z, 1.0f));
          r.lightLo = glm::min(r.lightLo, p);
          r.lightHi = glm::max(r.lightHi, p);
        }
        receivers.push_back(r);
      }
    }
  // A receiver's lookup reaches a few texels about its point (the filter and the normal
  // offset), so the shadow's reach is wider by as much, across and in depth. What it can
  // darken or light on screen: each receiving part where it meets the column.
  const float reach = shadowTexelSize * 5.0f;
  const Mat4 toWorld = glm::inverse(lightView);
  for (const ShadowColumn& c : shadowColumns) {
    const Vec3 lo(shadowCorner.x + c.texels.x0 * shadowTexelSize - reach,
                  shadowCorner.y + c.texels.y0 * shadowTexelSize - reach, c.farZ - reach);
    const Vec3 hi(shadowCorner.x + c.texels.x1 * shadowTexelSize + reach,
                  shadowCorner.y + c.texels.y1 * shadowTexelSize + reach, c.nearZ + reach);
    // The column's bounds in the world, cut to each receiving part's.
    Vec3 worldLo(1e30f), worldHi(-1e30f);
    for (int i = 0; i < 8; ++i) {
      const Vec3 p(toWorld * Vec4((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1.0f));
      worldLo = glm::min(worldLo, p);
      worldHi = glm::max(worldHi, p);
    }
    bool sharp = false;
    SolidCorners column;
    std::array<Vec4, 6> planes;
    for (const Receiver& r : receivers) {
      if (r.lightHi.x < lo.x || r.lightLo.x > hi.x || r.lightHi.y < lo.y || r.lightLo.y > hi.y ||
          r.lightHi.z < lo.z || r.lightLo.z > hi.z)
        continue;
      Vec3 meetLo = glm::max(worldLo, r.worldLo), meetHi = glm::min(worldHi, r.worldHi);
      if (meetLo.x > meetHi.x || meetLo.y > meetHi.y || meetLo.z > meetHi.z) continue;
      // The column is a slanted box in the world, long along the light, and its bounds on a
      // receiver hold more than the patch it crosses (on a floor or a wall, far more): what
      // the two have in common, exactly. Where the map cannot be read back (a page) there are
      // many columns, each down to the farthest receiver, and a GPU draws pixels cheaply:
      // only bounds that cover much of the screen are worth the work there.
      if (!shadowColumnsRead) {
        const PixelBox box = ScreenBoxOf(view.viewProjection, meetLo, meetHi, width, height);
        if (box.Area() <= kLargeShadowReach) {
          changedScreen.push_back(box);
          continue;
        }
      }
      if (!sharp) {
        column = CornersOf(toWorld, lo, hi);
        for (int k = 0; k < 3; ++k) {
          const Vec3 axis(lightView[0][k], lightView[1][k], lightView[2][k]);
          planes[2 * k] = Vec4(axis, lightView[3][k] - lo[k]);
          planes[2 * k + 1] = Vec4(-axis, hi[k] - lightView[3][k]);
        }
        sharp = true;
      }
      meetLo = Vec3(1e30f);
      meetHi = Vec3(-1e30f);
      AddCommonPart(column, planes, CornersOf(Mat4(1.0f), r.worldLo, r.worldHi), PlanesOf(r.worldLo, r.worldHi),
                    Mat4(1.0f), meetLo, meetHi);
      if (meetLo.x > meetHi.x || meetLo.y > meetHi.y || meetLo.z > meetHi.z) continue;
      changedScreen.push_back(ScreenBoxOf(view.viewProjection, meetLo, meetHi, width, height));
    }
  }
}

bool GlRenderer::State::FinishChanges(int width, int height, int width3d) {
  // A pixel of the scaled 3D view reaches the screen pixels about it when scaled up.
  const float margin =
      std::ceil(2.0f * static_cast<float>(width) / static_cast<float>(std::max(width3d, 1))) + 2.0f;
  for (PixelBox& b : changedScreen) b = Grown(b, margin);
  changedScreen.insert(changedScreen.end(), uiChanged.begin(), uiChanged.end());
  uiChanged.clear();
  PixelBox screen;
  screen.Add(0.0f, 0.0f);
  screen.Add(static_cast<float>(width), static_cast<float>(height));
  for (PixelBox& b : changedScreen) {
    b.x0 = std::max(std::floor(b.x0), 0.0f);
    b.y0 = std::max(std::floor(b.y0), 0.0f);
    b.x1 = std::min(std::ceil(b.x1), screen.x1);
    b.y1 = std::min(std::ceil(b.y1), screen.y1);
  }
  Merge(changedScreen, kMaxRects);
  float area = 0.0f;
  for (const PixelBox& b : changedScreen) area += b.Area();
  if (area > kWholeFraction * screen.Area()) {
    changedScreen.clear();
    return false;
  }
  return true;
}

}  // namespace sh
