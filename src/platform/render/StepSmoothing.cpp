#include "platform/render/StepSmoothing.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/render/RenderComponents.h"

namespace sh {

namespace {

const std::string kCut = "_ClipOffset";

bool Same(const Transform& a, const Transform& b) {
  return a.localPosition == b.localPosition && a.localRotation == b.localRotation &&
         a.localScale == b.localScale;
}

Transform Between(const Transform& a, const Transform& b, float f) {
  Transform t;
  t.localPosition = glm::mix(a.localPosition, b.localPosition, f);
  t.localScale = glm::mix(a.localScale, b.localScale, f);
  t.localRotation =
      a.localRotation == b.localRotation ? b.localRotation : glm::slerp(a.localRotation, b.localRotation, f);
  return t;
}

bool HasCut(const MeshRenderer& r) {
  return r.material.Shader() == ShaderKind::Printing && r.material.HasFloat(kCut);
}

}  // namespace

void StepSmoothing::BeforeFixedTick(Scene& scene, bool last) {
  if (!last) return;
  // Objects only join the scene's list during a frame (they leave at its end), so the entry
  // at index i after the tick is the object saved at i.
  const auto& objects = scene.Objects();
  saved_.resize(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    SceneObject& o = *objects[i];
    saved_[i] = {&o, o.Parent(), o.transform};
  }
  savedCuts_.clear();
  for (MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>())
    if (HasCut(*r)) savedCuts_.push_back({r, r->material.GetFloat(kCut)});
}

void StepSmoothing::AfterFixedTick(Scene& scene, bool last) {
  moved_.clear();
  cuts_.clear();
  if (!last) return;
  const auto& objects = scene.Objects();
  const size_t n = std::min(saved_.size(), objects.size());
  for (size_t i = 0; i < n; ++i) {
    const Saved& s = saved_[i];
    SceneObject& o = *objects[i];
    // A new parent gives the local values another meaning: such a move is drawn at once.
    if (&o != s.object || o.IsDestroyed() || o.Parent() != s.parent || Same(o.transform, s.transform))
      continue;
    moved_.push_back({&o, s.transform, o.transform});
  }
  for (const SavedCut& s : savedCuts_) {
    // A print only grows while the tick runs; a lower cut is a new print and shows at once.
    if (s.renderer->Owner().IsDestroyed() || !HasCut(*s.renderer)) continue;
    const float now = s.renderer->material.GetFloat(kCut);
    if (now > s.value) cuts_.push_back({s.renderer, s.value, now});
  }
  saved_.clear();
  savedCuts_.clear();
}

void StepSmoothing::BeforeRender(Scene&, double fraction) {
  placed_.clear();
  placedCuts_.clear();
  const float f = static_cast<float>(fraction);
  if (f >= 1.0f) return;
  for (size_t i = 0; i < moved_.size(); ++i) {
    Moved& m = moved_[i];
    // Moved again since the tick (by the frame's code, a routine or a touch): drawn as it is.
    if (!Same(m.object->transform, m.after)) continue;
    m.object->transform = Between(m.before, m.after, f);
    placed_.push_back(i);
  }
  for (size_t i = 0; i < cuts_.size(); ++i) {
    MovedCut& c = cuts_[i];
    Material& material = c.renderer->material;
    if (!HasCut(*c.renderer) || material.GetFloat(kCut) != c.after) continue;
    material.SetFloat(kCut, c.before + (c.after - c.before) * f);
    placedCuts_.push_back(i);
  }
}

void StepSmoothing::AfterRender(Scene&) {
  for (size_t i : placed_) moved_[i].object->transform = moved_[i].after;
  for (size_t i : placedCuts_) cuts_[i].renderer->material.SetFloat(kCut, cuts_[i].after);
  placed_.clear();
  placedCuts_.clear();
}

void StepSmoothing::ObjectsDying(Scene&) {
  // Their components go with them; nothing of theirs may be touched after this.
  std::erase_if(moved_, [](const Moved& m) { return m.object->IsDestroyed(); });
  std::erase_if(cuts_, [](const MovedCut& c) { return c.renderer->Owner().IsDestroyed(); });
}

}  // namespace sh
