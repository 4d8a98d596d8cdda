// The shadow map. The light's box is fitted to what the camera can see within the shadow
// distance (not to the whole workshop), so its texels are small and shadows sharp; only
// meshes whose light-space footprint reaches that box, on its light side, are drawn into it.
#include <algorithm>
#include <cmath>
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

}  // namespace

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
  float nearest = r.hi.z;  // light view looks down -z: larger z is nearer the light
  for (const DrawEntry& e : opaque) {
    const Box c = Transformed(lightView, e.worldMin, e.worldMax);
    if (c.hi.x < lo.x || c.lo.x > hi.x || c.hi.y < lo.y || c.lo.y > hi.y || c.hi.z < r.lo.z) continue;
    nearest = std::max(nearest, c.hi.z);
    PixelBox texels;
    texels.Add((c.lo.x - lo.x) / texel, (c.lo.y - lo.y) / texel);
    texels.Add((c.hi.x - lo.x) / texel, (c.hi.y - lo.y) / texel);
    casters.push_back({&e, texels});
  }
  if (casters.empty()) return false;
  // The map keeps the nearest depth whatever the order, so the casters go by program: each
  // change of program between draws costs a software rasteriser a copy of its state.
  std::stable_partition(casters.begin(), casters.end(), [](const Caster& c) {
    return c.entry->renderer->material.Shader() != ShaderKind::Printing;
  });
  this->lightView = lightView;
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
