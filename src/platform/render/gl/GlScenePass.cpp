// The 3D view. Meshes outside the camera's frustum are dropped; opaque ones are drawn front
// to back so the depth test rejects hidden pixels before they are shaded; the backdrop then
// fills only the pixels no mesh covered; see-through meshes blend last, far to near.
// Alpha to coverage (the soft cut edge of the printing object) is on for that material only.
// What differs from mesh to mesh goes to the vertex stage (mesh.vert), so the fragment
// stage's state changes only with the program; a frame drawn in part leaves out, for each
// changed rectangle, the meshes whose screen box misses it.
#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/Scene.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/gl/GlRendererState.h"

namespace sh {
namespace {

using namespace gl;

bool BoxOutside(const std::array<Vec4, 6>& planes, Vec3 lo, Vec3 hi) {
  for (const Vec4& p : planes) {
    // The box corner farthest along the plane's normal.
    const Vec3 far(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
    if (glm::dot(Vec3(p), far) + p.w < 0.0f) return true;
  }
  return false;
}

MeshProgram ProgramOf(ShaderKind kind) {
  static constexpr MeshProgram kByShader[] = {MeshProgram::Lit, MeshProgram::Printing, MeshProgram::Unlit};
  return kByShader[static_cast<int>(kind)];
}

}  // namespace

namespace gl {

std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
  const Mat4 t = glm::transpose(m);
  std::array<Vec4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (Vec4& p : planes) {
    const float length = glm::length(Vec3(p));
    if (length > 0.0f) p /= length;
  }
  return planes;
}

}  // namespace gl

void GlRenderer::State::Gather(const Scene& scene, const FrameView& view) {
  opaque.clear();
  transparent.clear();
  const std::array<Vec4, 6> planes = FrustumPlanes(view.viewProjection);
  stats.culled = 0;
  for (const MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>()) {
    if (!r->IsActiveAndEnabled() || !r->mesh || r->mesh->indices.empty()) continue;
    const Mat4 model = r->Owner().WorldMatrix();
    const Bounds& b = r->mesh->bounds;
    Vec3 lo(1e30f), hi(-1e30f);
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
      const Vec3 p = Vec3(model * Vec4(b.center + b.extents * sign, 1.0f));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    if (!std::isfinite(lo.x + lo.y + lo.z + hi.x + hi.y + hi.z)) continue;
    const bool visible = !BoxOutside(planes, lo, hi);
    const bool seeThrough = r->material.GetColor("_Color").a < 0.999f;
    // Hidden see-through meshes matter to nothing; hidden opaque ones may still cast a
    // shadow into the view, which the shadow pass decides.
    if (!visible) ++stats.culled;
    if (!visible && seeThrough) continue;
    const GpuMesh* gpu = UploadMesh(*r->mesh);
    if (gpu->indexCount == 0) continue;
    // The nearest point of the box: a long slab behind the printers sorts behind them.
    const float depth = glm::distance(glm::clamp(view.eye, lo, hi), view.eye);
    DrawEntry e{r, gpu, model, r->Owner().Parent(), lo, hi, depth, visible};
    (seeThrough ? transparent : opaque).push_back(e);
  }
  // Stable, so that meshes at the same depth keep their order from frame to frame and a
  // frame drawn again only in part matches what a whole one would show.
  std::stable_sort(opaque.begin(), opaque.end(),
                   [](const DrawEntry& a, const DrawEntry& b) { return a.depth < b.depth; });
  // See-through objects blend over what lies behind them, so they go far to near.
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const DrawEntry& a, const DrawEntry& b) { return a.depth > b.depth; });
}

void GlRenderer::State::UseMeshProgram(const Program& p, const Mat4& viewProjection, Vec3 eye,
                                       const FrameLight& light, const Mat4& lightViewProjection,
                                       float vignette, int width, int height) {
  glUseProgram(p.id);
  SetMatrix(p.viewProjection, viewProjection);
  SetVec3(p.cameraPosition, eye);
  SetVec3(p.lightDirection, glm::normalize(light.direction));
  SetVec3(p.lightColor, light.color);
  SetVec3(p.sky, light.sky);
  SetVec3(p.ground, light.ground);
  glUniform1f(p.edgeCut, samples3d > 1 ? 1e-4f : 0.5f);
  glUniform2f(p.inverseViewport, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
  glUniform1f(p.vignette, vignette);
  if (p.shadowMap < 0) return;
  SetMatrix(p.lightViewProjection, lightViewProjection);
  glUniform1f(p.shadowStrength, 0.6f);
  const float texel = 1.0f / static_cast<float>(std::max(shadowSize, 1));
  glUniform2f(p.shadowTexel, texel, texel);
  // The normal offset is about two shadow texels of the light's box.
  const float boxWidth =
      lightViewProjection[0][0] != 0.0f ? 1.0f / std::abs(lightViewProjection[0][0]) : 0.0f;
  glUniform1f(p.shadowNormalOffset, boxWidth * texel * 2.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
}

void GlRenderer::State::DrawMesh(const Program& p, const Material& m, const SceneObject* clipFrame,
                                 const GpuMesh& gpu, const Mat4& model) {
  const ShaderKind kind = m.Shader();
  const glm::mat3 linear(model);
  const Color color = m.GetColor("_Color");
  // Lit materials take their colour linear, converted here once rather than per pixel.
  const auto lightable = [&](const Color& c) {
    return kind == ShaderKind::Unlit ? c : Color(ToLinear(c), c.a);
  };
  SetColor(p.color, lightable(color));
  SetMatrix(p.model, model);
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(glm::inverseTranspose(linear)));
  if (kind == ShaderKind::Printing) {
    SetMatrix(p.clipFrame, clipFrame ? glm::inverse(clipFrame->WorldMatrix()) : Mat4(1.0f));
    glUniform1f(p.clipOffset, m.GetFloat("_ClipOffset", 1e30f));
    SetColor(p.interiorColor, lightable(m.GetColor("_InteriorColor", color)));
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
  ++stats.drawCalls;
}

void GlRenderer::State::PlaceOnScreen(const FrameView& view, int width, int height) {
  for (std::vector<DrawEntry>* list : {&opaque, &transparent})
    for (DrawEntry& e : *list) {
      if (!e.visible) continue;
      const PixelBox b = ScreenBoxOf(view.viewProjection, e.worldMin, e.worldMax, width, height);
      e.screen = b.Empty() ? PixelBox{}
                           : PixelBox{b.x0, static_cast<float>(height) - b.y1, b.x1,
                                      static_cast<float>(height) - b.y0};
    }
}

void GlRenderer::State::DrawScene(const FrameView& view, const FrameLight& light,
                                  const Mat4& lightViewProjection, bool shadows, int width, int height,
                                  const PixelBox* inside) {
  constexpr float kVignette = 0.28f;
  glViewport(0, 0, width, height);
  glClearColor(view.clear.r, view.clear.g, view.clear.b, 1.0f);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // The frame stays opaque: the 3D pass spends alpha on coverage and blending only.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);

  // Each program gets the frame's uniforms once, when it is first used.
  std::array<bool, static_cast<int>(MeshProgram::Count)> ready{};
  const Program* current = nullptr;
  // Switched only where the material changes: each switch is new fragment state.
  bool coverageOn = false;
  const auto coverage = [&](bool on) {
    if (on == coverageOn) return;
    coverageOn = on;
    on ? glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE) : glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  };
  auto draw = [&](const DrawEntry& e) {
    const MeshProgram kind = ProgramOf(e.renderer->material.Shader());
    const Program& p = programs.Mesh(kind, shadows);
    if (&p != current) {
      current = &p;
      if (!ready[static_cast<int>(kind)]) {
        ready[static_cast<int>(kind)] = true;
        UseMeshProgram(p, view.viewProjection, view.eye, light, lightViewProjection, kVignette, width,
                       height);
      } else {
        glUseProgram(p.id);
      }
    }
    coverage(kind == MeshProgram::Printing && samples3d > 1);
    DrawMesh(p, e.renderer->material, e.clipFrame, *e.mesh, e.model);
  };
  // Drawn once per changed rectangle, a mesh that cannot reach it is left out: it would
  // colour no pixel there, yet a software rasteriser would still bin it and store its state.
  // A triangle covers only pixels its box reaches; the margin absorbs rounding.
  const auto reaches = [&](const DrawEntry& e) {
    if (!inside) return true;
    const PixelBox& b = e.screen;
    return b.x0 - 2.0f < inside->x1 && inside->x0 < b.x1 + 2.0f && b.y0 - 2.0f < inside->y1 &&
           inside->y0 < b.y1 + 2.0f;
  };
  for (const DrawEntry& e : opaque)
    if (e.visible && reaches(e)) draw(e);

  coverage(false);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(programs.backdrop.id);
  current = &programs.backdrop;
  const Program& b = programs.backdrop;
  SetColor(b.color, Color(glm::mix(Vec3(view.clear), Vec3(1.0f), 0.12f), 1.0f));
  SetColor(b.color2, Color(Vec3(view.clear) * 0.72f, 1.0f));
  glUniform2f(b.inverseViewport, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
  glUniform1f(b.vignette, view.has3d ? kVignette : 0.0f);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (const DrawEntry& e : transparent)
    if (reaches(e)) draw(e);
  coverage(false);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
}

}  // namespace sh
