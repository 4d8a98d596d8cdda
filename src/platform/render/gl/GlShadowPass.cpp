// The shadow map. The light's box is fitted to what the camera can see within the shadow
// distance (not to the whole workshop), so its texels are small and shadows sharp; only
// meshes whose light-space footprint reaches that box, on its light side, are drawn into it.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Scene.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/gl/GlRendererState.h"

namespace sh {
namespace {

using namespace gl;

struct Box {
  Vec3 lo{1e30f}, hi{-1e30f};
  void Add(Vec3 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bool Empty() const { return !(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z); }
};

Box Transformed(const Mat4& m, Vec3 lo, Vec3 hi) {
  Box b;
  for (int corner = 0; corner < 8; ++corner)
    b.Add(Vec3(
        m * Vec4((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z, 1.0f)));
  return b;
}

// The world box round the camera's frustum, cut off at `distance`.
Box ViewBox(const FrameView& view, float distance) {
  const Mat4 inverse = glm::inverse(view.viewProjection);
  Box b;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec4 ndc((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f,
                   1.0f);
    Vec4 p = inverse * ndc;
    Vec3 world = Vec3(p) / p.w;
    // Far corners come in along their ray to the shadow distance.
    if (corner & 4) world = view.eye + (world - view.eye) * std::min(1.0f, distance / view.farPlane);
    b.Add(world);
  }
  return b;
}

// The box, in the light's view, round the part of the world box `b` inside the frustum of
// `viewProjection`. Empty when no part of the box is inside.
Box SeenPart(const Mat4& viewProjection, const Box& b, const Mat4& lightView) {
  Box out;
  AddCommonPart(CornersOf(Mat4(1.0f), b.lo, b.hi), PlanesOf(b.lo, b.hi), CornersOf(glm::inverse(viewProjection), Vec3(-1.0f), Vec3(1.0f)),
                FrustumPlanes(viewProjection), lightView, out.lo, out.hi);
  return out;
}

// A solid box B (world axes) darkens only points behind it along the light: those reached
// from B by going along the light's travel. Going that way only ever lowers (or raises, or
// keeps) each coordinate, so every such point lies in the box swept from B that reaches to
// infinity on the light's far side of each axis. A receiver box (grown by how far its shadow
// lookups reach) whose part in that swept box lies inside B itself has no point behind B
// outside it, and nothing lies inside a solid box: B darkens nothing of it.
bool CanDarken(const Box& b, Vec3 travel, const Box& receiver) {
  bool outside = false;
  for (int k = 0; k < 3; ++k) {
    const float lo = travel[k] < 0.0f ? -1e30f : b.lo[k], hi = travel[k] > 0.0f ? 1e30f : b.hi[k];
    const float meetLo = std::max(lo, receiver.lo[k]), meetHi = std::min(hi, receiver.hi[k]);
    // No part of the receiver in the swept box.
    if (meetLo > meetHi) return false;
    // A part outside B along this axis: it may lie behind B.
    outside = outside || meetLo < b.lo[k] || meetHi > b.hi[k];
  }
  return outside;
}

// Whether a model matrix keeps a box's faces on the world axes (turns by right angles,
// scales, mirrors), so the box it places is exactly its world bounds.
bool KeepsAxes(const Mat4& m) {
  for (int c = 0; c < 3; ++c) {
    int nonZero = 0;
    for (int r = 0; r < 3; ++r) nonZero += m[c][r] != 0.0f;
    if (nonZero != 1) return false;
  }
  return true;
}

}  // namespace

namespace gl {

SolidCorners CornersOf(const Mat4& m, Vec3 lo, Vec3 hi) {
  SolidCorners c;
  for (int i = 0; i < 8; ++i) {
    const Vec4 p = m * Vec4((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1.0f);
    c[i] = Vec3(p) / p.w;
  }
  return c;
}

std::array<Vec4, 6> PlanesOf(Vec3 lo, Vec3 hi) {
  return {Vec4(1, 0, 0, -lo.x), Vec4(-1, 0, 0, hi.x), Vec4(0, 1, 0, -lo.y),
          Vec4(0, -1, 0, hi.y), Vec4(0, 0, 1, -lo.z), Vec4(0, 0, -1, hi.z)};
}

namespace {

// Grows lo..hi round the parts of the solid's edges inside every plane: with the other
// solid's edges cut the same way, their ends are the corners of the part the two share
// (each corner of it is a corner of one inside the other, or where an edge of one passes
// through a face of the other).
void AddEdgesInside(const SolidCorners& solid, const std::array<Vec4, 6>& planes, const Mat4& into, Vec3& lo,
                    Vec3& hi) {
  std::array<float, 8 * 6> side;  // each corner's signed distance to each plane
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 6; ++k) side[i * 6 + k] = glm::dot(Vec3(planes[k]), solid[i]) + planes[k].w;
  const auto add = [&](const Vec3& p) {
    const Vec3 q(into * Vec4(p, 1.0f));
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  };
  for (int a = 0; a < 8; ++a)
    for (int bit = 1; bit < 8; bit <<= 1) {
      if (a & bit) continue;
      const int b = a | bit;
      // The part of the edge a..b, a + t (b - a), on the inner side of every plane.
      float t0 = 0.0f, t1 = 1.0f;
      for (int k = 0; k < 6 && t0 <= t1; ++k) {
        const float da = side[a * 6 + k], db = side[b * 6 + k];
        if (da < 0.0f && db < 0.0f) {
          t0 = 1.0f;
          t1 = 0.0f;
        } else if (da < 0.0f) {
          t0 = std::max(t0, da / (da - db));
        } else if (db < 0.0f) {
          t1 = std::min(t1, da / (da - db));
        }
      }
      if (t0 > t1) continue;
      const Vec3 d = solid[b] - solid[a];
      add(solid[a] + d * t0);
      add(solid[a] + d * t1);
    }
}

}  // namespace

void AddCommonPart(const SolidCorners& solid, const std::array<Vec4, 6>& solidPlanes, const SolidCorners& inside,
                   const std::array<Vec4, 6>& planes, const Mat4& into, Vec3& lo, Vec3& hi) {
  AddEdgesInside(solid, planes, into, lo, hi);
  AddEdgesInside(inside, solidPlanes, into, lo, hi);
}

}  // namespace gl

bool GlRenderer::State::MayShadeTheView(Vec3 worldMin, Vec3 worldMax) const {
  const Box c = Transformed(lightView, worldMin, worldMax);
  const float reach = seenReach;
  return !(c.hi.x < seenLightLo.x - reach || c.lo.x > seenLightHi.x + reach || c.hi.y < seenLightLo.y - reach ||
           c.lo.y > seenLightHi.y + reach || c.hi.z < seenLightLo.z - reach);
}

// The room's floor and walls are solid boxes that cover the whole map, and nothing in view
// lies under the floor or behind the walls along the light: drawn into the map they would
// cost its whole area several times over and darken nothing. A caster that is a closed box on
// the world's axes, where no visible mesh (its own box excepted) reaches behind it, is left
// out. Every shadow is the same; only a lookup that strays into the slab itself, within a few
// texels of the foot of something standing on it, no longer finds the slab's top in front of
// it and can come out a little lighter. Which casters are left out
// is part of what a frame is compared by (castersLeftOut), so a change of it draws all again.
void GlRenderer::State::LeaveOutHarmlessCasters(Vec3 lightDirection, float texel) {
  castersLeftOut = 0;
  // A receiver's shadow lookup is taken a couple of texels off its surface and filtered over
  // the texels about it.
  const float reach = texel * 4.0f + 1e-3f;
  const auto harmless = [&](const Caster& c) {
    const DrawEntry& e = *c.entry;
    if (!e.mesh->closedBox || !KeepsAxes(e.model)) return false;
    const Box b = Transformed(e.model, e.mesh->boxLo, e.mesh->boxHi);
    for (const std::vector<DrawEntry>* list : {&opaque, &transparent})
      for (const DrawEntry& r : *list) {
        if (!r.visible || &r == &e) continue;
        Box grown;
        grown.lo = r.worldMin - reach;
        grown.hi = r.worldMax + reach;
        if (CanDarken(b, lightDirection, grown)) return false;
      }
    return true;
  };
  const auto kept = std::remove_if(casters.begin(), casters.end(), [&](const Caster& c) {
    if (!harmless(c)) return false;
    castersLeftOut = castersLeftOut * 1099511628211ull + reinterpret_cast<uintptr_t>(c.entry->renderer) + 1;
    return true;
  });
  casters.erase(kept, casters.end());
}

bool GlRenderer::State::FitShadow(const FrameView& view, Vec3 lightDirection, Mat4& lightViewProjection) {
  lightViewProjection = Mat4(1.0f);
  stats.shadowCasters = 0;
  casters.clear();
  if (shadowSize <= 0 || !view.has3d || opaque.empty()) return false;

  // What can receive a shadow: the visible meshes, cut to the frustum's box.
  const Box seen = ViewBox(view, std::min(view.farPlane, options.shadowDistance));
  Box receivers;
  auto receive = [&](const DrawEntry& e) {
    if (!e.visible) return;
    const Vec3 lo = glm::max(e.worldMin, seen.lo), hi = glm::min(e.worldMax, seen.hi);
    if (lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z) {
      receivers.Add(lo);
      receivers.Add(hi);
    }
  };
  for (const DrawEntry& e : opaque) receive(e);
  for (const DrawEntry& e : transparent) receive(e);
  if (receivers.Empty() || !std::isfinite(receivers.lo.x + receivers.hi.x)) return false;

  // The light's view turns but never moves, so snapping the box to whole texels in it keeps
  // shadow edges still while the camera pans.
  const Vec3 up = std::abs(lightDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 lightView = glm::lookAt(Vec3(0.0f), lightDirection, up);
  const Box r = Transformed(lightView, receivers.lo, receivers.hi);
  // Sizes in whole units, corners on whole texels.
  const float side = std::ceil(std::max(r.hi.x - r.lo.x, r.hi.y - r.lo.y) + 0.5f);
  const float texel = side / static_cast<float>(shadowSize);
  const Vec2 centre = (Vec2(r.lo) + Vec2(r.hi)) * 0.5f;
  const Vec2 lo = glm::floor((centre - side * 0.5f) / texel) * texel, hi = lo + side;

  // Casters: every opaque mesh whose footprint reaches the box and that is not wholly
  // beyond the farthest receiver. The near end moves out to the nearest of them.
  // What the camera can see lies in the visible meshes' box and in the frustum: a mesh
  // whose footprint misses that part of the map, or that lies wholly beyond it, darkens
  // nothing on screen (the printers beside the one in view), though it may lie in the map.
  Box visible;
  for (const std::vector<DrawEntry>* list : {&opaque, &transparent})
    for (const DrawEntry& e : *list)
      if (e.visible) {
        visible.Add(e.worldMin);
        visible.Add(e.worldMax);
      }
  const Box inView = SeenPart(view.viewProjection, visible, lightView);
  if (inView.Empty()) return false;
  this->lightView = lightView;
  seenLightLo = inView.lo;
  seenLightHi = inView.hi;
  // A lookup is taken a couple of texels off the surface and filtered over its neighbours.
  seenReach = texel * 4.0f + 1e-3f;
  float nearest = r.hi.z;  // light view looks down -z: larger z is nearer the light
  for (const DrawEntry& e : opaque) {
    const Box c = Transformed(lightView, e.worldMin, e.worldMax);
    if (c.hi.x < lo.x || c.lo.x > hi.x || c.hi.y < lo.y || c.lo.y > hi.y || c.hi.z < r.lo.z) continue;
    if (!MayShadeTheView(e.worldMin, e.worldMax)) continue;
    nearest = std::max(nearest, c.hi.z);
    PixelBox texels;
    texels.Add((c.lo.x - lo.x) / texel, (c.lo.y - lo.y) / texel);
    texels.Add((c.hi.x - lo.x) / texel, (c.hi.y - lo.y) / texel);
    casters.push_back({&e, texels});
  }
  LeaveOutHarmlessCasters(lightDirection, texel);
  if (casters.empty()) return false;
  // The map keeps the nearest depth whatever the order, so the casters go by program: each
  // change of program between draws costs a software rasteriser a copy of its state.
  std::stable_partition(casters.begin(), casters.end(), [](const Caster& c) {
    return c.entry->renderer->material.Shader() != ShaderKind::Printing;
  });
  shadowTexelSize = texel;
  shadowCorner = lo;
  shadowFarthest = r.lo.z - 0.5f;
  shadowDepthNear = -nearest - 0.5f;
  shadowDepthFar = -r.lo.z + 0.5f;
  shadowProjection = glm::ortho(lo.x, hi.x, lo.y, hi.y, shadowDepthNear, shadowDepthFar) * lightView;
  // Receivers look the map up in [0,1].
  lightViewProjection =
      glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f)) * shadowProjection;
  stats.shadowCasters = static_cast<int>(casters.size());
  return true;
}

bool GlRenderer::State::ReadShadowDepths(const std::vector<PixelBox>& rects, std::vector<uint16_t>& out) {
  out.clear();
  // GLES (and WebGL) cannot read depth back.
  if (!GlIsDesktop() || !shadowTexture) return false;
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 2);
  for (const PixelBox& r : rects) {
    const int w = static_cast<int>(r.x1 - r.x0), h = static_cast<int>(r.y1 - r.y0);
    if (w <= 0 || h <= 0) continue;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(w) * h);
    glReadPixels(static_cast<int>(r.x0), static_cast<int>(r.y0), w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 out.data() + at);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return glGetError() == GL_NO_ERROR;
}

void GlRenderer::State::DrawShadowMap(const std::vector<PixelBox>& rects, bool all) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, shadowSize, shadowSize);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(0.8f, 1.0f);
  glCullFace(GL_FRONT);
  // Only the casters that reach a changed part are drawn again, and only into it.
  const std::vector<PixelBox> whole(1);
  for (const PixelBox& rect : all ? whole : rects) {
    if (!all) {
      const int x0 = std::max(0, static_cast<int>(std::floor(rect.x0)));
      const int y0 = std::max(0, static_cast<int>(std::floor(rect.y0)));
      const int x1 = std::min(shadowSize, static_cast<int>(std::ceil(rect.x1)));
      const int y1 = std::min(shadowSize, static_cast<int>(std::ceil(rect.y1)));
      if (x1 <= x0 || y1 <= y0) continue;
      glEnable(GL_SCISSOR_TEST);
      glScissor(x0, y0, x1 - x0, y1 - y0);
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawCasters(all ? nullptr : &rect);
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
}

void GlRenderer::State::DrawCasters(const PixelBox* inside) {
  const Program* current = nullptr;
  const Mat4& projection = shadowProjection;
  for (const Caster& caster : casters) {
    if (inside && !caster.texels.Overlaps(*inside)) continue;
    const DrawEntry* e = caster.entry;
    const Material& m = e->renderer->material;
    const bool clip = m.Shader() == ShaderKind::Printing;
    const Program& p = clip ? programs.depthClip : programs.depth;
    if (current != &p) {
      current = &p;
      glUseProgram(p.id);
      SetMatrix(p.lightViewProjection, projection);
    }
    if (clip) {
      SetMatrix(p.clipFrame, e->clipFrame ? glm::inverse(e->clipFrame->WorldMatrix()) : Mat4(1.0f));
      glUniform1f(p.clipOffset, m.GetFloat("_ClipOffset", 1e30f));
      // A cut mesh is open and casts from both sides.
      glDisable(GL_CULL_FACE);
    } else {
      // A closed mesh casts from its far side only, so its lit side never shades itself.
      glEnable(GL_CULL_FACE);
      glFrontFace(glm::determinant(glm::mat3(e->model)) < 0.0f ? GL_CW : GL_CCW);
    }
    SetMatrix(p.model, e->model);
    glBindVertexArray(e->mesh->vao);
    glDrawElements(GL_TRIANGLES, e->mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
  }
}

}  // namespace sh
