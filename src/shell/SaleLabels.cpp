/*
 * Turns a sale into a label at its projected point on the canvas, or adds it to the newest label
 * if that one is young enough. New labels go to the back and removals keep the order, so labels_
 * runs from oldest to newest; merging with back() and dropping index 0 at the cap both depend on
 * that. Update then ages, moves and fades the labels until Remove takes them out.
 */
#include "shell/SaleLabels.h"

#include "core/NumberSystem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "shell/SettingsManager.h"

namespace sh {
namespace {

std::string LabelText(double amount) { return "+$" + NumberSystem::OutputTwoNumbers(amount); }

}  // namespace

void SaleLabels::OnSale(double amount, Vec3 at) {
  Scene& scene = GetScene();
  // Merging does not renew bornAt, so a steady stream still starts new labels: of sales at 0.00,
  // 0.06 and 0.12 seconds the first two share one, the third gets its own. A merged sale's own
  // position is ignored.
  if (!labels_.empty() && scene.Time() - labels_.back().bornAt < kSameMoment) {
    Label& same = labels_.back();
    same.amount += amount;
    same.text->text = same.shadow->text = LabelText(same.amount);
    return;
  }
  const Camera* camera = scene.FindObjectOfType<Camera>();
  const Vec2 screen = scene.GetInput().screenSize;
  Vec2 pixel;
  if (!camera || !camera->WorldToScreenPoint(at, screen, pixel)) return;
  // Both visibility tests come before the cap, so a sale nobody can see does not push out the
  // oldest label.
  if (pixel.x < 0.0f || pixel.y < 0.0f || pixel.x > screen.x || pixel.y > screen.y) return;
  if (labels_.size() >= kMostLabels) Remove(0);

  SceneObject& object = scene.CreateObject("Sale", &Owner());
  RectTransform& rect = object.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = Vec2(0.0f);
  rect.sizeDelta = Vec2(560.0f, fontSize * 1.4f);
  // Screen pixels become canvas units: at a canvas scale of 2, pixel 300 lies at 150.
  const Vec2 start = pixel / ui::CanvasScale(screen);
  object.transform.localPosition = Vec3(start, 0.0f);
  auto line = [&](const char* name, Vec2 offset, Color tint) -> Text& {
    SceneObject& child = scene.CreateObject(name, &object);
    RectTransform& fill = child.AddComponent<RectTransform>();
    fill.Stretch();
    child.transform.localPosition = Vec3(offset, 0.0f);
    Text& text = child.AddComponent<Text>();
    text.text = LabelText(amount);
    text.fontSize = fontSize;
    text.color = tint;
    text.bold = true;
    return text;
  };
  Text& shadow = line("Shadow", Vec2(4.0f), Color(0.07f, 0.06f, 0.05f, 0.75f));
  Text& text = line("Amount", Vec2(0.0f), color);
  labels_.push_back({&object, &text, &shadow, amount, scene.Time(), 0.0f, start});
}

std::vector<std::string> SaleLabels::Shown() const {
  std::vector<std::string> shown;
  for (const Label& label : labels_) shown.push_back(label.text->text);
  return shown;
}

void SaleLabels::Update() {
  const float dt = GetScene().DeltaTime();
  // Runs backwards because Remove erases from the vector: only entries already handled shift down.
  for (size_t i = labels_.size(); i-- > 0;) {
    Label& label = labels_[i];
    label.age += dt;
    const float p = label.age / kSeconds;
    if (p >= 1.0f) {
      Remove(i);
      continue;
    }
    // Rises quickly, then drifts; fully there for the first half, then fades out.
    // Held where it appeared, only fading, for players who asked for less motion.
    const float rise = SettingsManager::ReducesMotion() ? 0.0f : kRise * (1.0f - (1.0f - p) * (1.0f - p));
    // At age 0.9, p is 0.75: the label has risen 170 * (1 - 0.0625), about 159 units, and its fade
    // is 0.5. Up is the smaller y here.
    label.object->transform.localPosition = Vec3(label.start - Vec2(0.0f, rise), 0.0f);
    const float fade = p < 0.5f ? 1.0f : 1.0f - (p - 0.5f) * 2.0f;
    label.text->color.a = color.a * fade;
    // 0.75 is the alpha OnSale gives the shadow; the two must change together, or the shadow jumps
    // at its first update.
    label.shadow->color.a = 0.75f * fade;
  }
}

void SaleLabels::Remove(size_t index) {
  Scene& scene = GetScene();
  SceneObject* object = labels_[index].object;
  // The object may have left the scene already; the entry is erased either way, so labels_ keeps
  // no pointer to it.
  if (scene.Contains(object)) {
    object->SetActive(false);
    scene.Destroy(*object);
  }
  labels_.erase(labels_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace sh
