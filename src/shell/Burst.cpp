#include "shell/Burst.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "shell/SettingsManager.h"

namespace sh {
namespace {

// The bursts' own jitter: the scene's random numbers belong to the game, and a burst must
// not change what the game draws next.
float Jitter(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

}  // namespace

void Burst::Play() {
  Clear();
  if (SettingsManager::ReducesMotion()) return;
  elapsed_ = 0.0f;
  Scene& scene = GetScene();
  for (int i = 0; i < sparks; ++i) {
    // Evenly round the circle, each a little off its place, so no two bursts look alike.
    const float angle = 2.0f * std::numbers::pi_v<float> *
                        (static_cast<float>(i) + 0.6f * Jitter(jitter_) - 0.3f) / static_cast<float>(sparks);
    SceneObject& spark = scene.CreateObject("Spark" + std::to_string(i), &Owner());
    RectTransform& rect = spark.AddComponent<RectTransform>();
    rect.sizeDelta = Vec2(sparkSize);
    Image& dot = spark.AddComponent<Image>();
    dot.color = color;
    dot.cornerRadius = sparkSize * 0.5f;
    dot.raycastTarget = false;
    sparks_.push_back({&spark, Vec2(std::cos(angle), std::sin(angle)) * (0.7f + 0.3f * Jitter(jitter_))});
  }
}

void Burst::Update() {
  if (sparks_.empty()) return;
  elapsed_ += GetScene().DeltaTime();
  const float p = elapsed_ / seconds;
  if (p >= 1.0f) {
    Clear();
    return;
  }
  // Fast out, easing off: most of the way in the first third.
  const float travel = 1.0f - (1.0f - p) * (1.0f - p) * (1.0f - p);
  for (const Spark& spark : sparks_) {
    spark.object->transform.localPosition = Vec3(spark.direction * (reach * travel), 0.0f);
    spark.object->transform.localScale = Vec3(1.0f - 0.6f * p);
    if (auto* dot = spark.object->GetComponent<Image>()) dot->color.a = color.a * (1.0f - p);
  }
}

void Burst::OnDestroy() { sparks_.clear(); }

void Burst::Clear() {
  Scene& scene = GetScene();
  for (const Spark& spark : sparks_)
    if (scene.Contains(spark.object)) {
      spark.object->SetActive(false);
      scene.Destroy(*spark.object);
    }
  sparks_.clear();
}

}  // namespace sh
