/*
 * Each frame this matches the number of dots to the spawned printers, finds the printer closest to
 * the camera along x, and colours the dots from that index. Dot i stands for printer i, so the
 * dots must be brought to the right count before they are coloured.
 */
#include "shell/PrinterDotsUI.h"

#include <cmath>
#include <limits>

#include "core/GameManager.h"
#include "platform/engine/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace sh {

void PrinterDotsUI::EnsureDots(size_t count) {
  if (!Strip || dots.size() == count) return;
  while (dots.size() > count) {
    GetScene().Destroy(dots.back()->Owner());
    dots.pop_back();
  }
  while (dots.size() < count) {
    SceneObject& dot = GetScene().CreateObject("Dot" + std::to_string(dots.size()), Strip);
    RectTransform& rect = dot.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = Vec2(0.0f, 0.5f);
    rect.pivot = Vec2(0.5f);
    rect.sizeDelta = Vec2(kDotSize);
    Image& image = dot.AddComponent<Image>();
    image.cornerRadius = kDotSize * 0.5f;
    image.raycastTarget = false;
    dots.push_back(&image);
  }
  // With 3 dots the strip is 2 * 18 + 3 * 22 + 2 * 16 = 134 wide. The centres lie at 29, 67 and
  // 105, which leaves the same padding of 18 at both ends.
  const float n = static_cast<float>(count);
  if (auto* strip = Strip->GetComponent<RectTransform>())
    strip->sizeDelta.x = 2.0f * kPadding + n * kDotSize + std::max(n - 1.0f, 0.0f) * kDotGap;
  for (size_t i = 0; i < dots.size(); ++i)
    dots[i]->Owner().transform.localPosition =
        Vec3(kPadding + kDotSize * 0.5f + static_cast<float>(i) * (kDotSize + kDotGap), 0.0f, 0.0f);
}

void PrinterDotsUI::Update() {
  const GameManager* game = GameManager::Instance;
  const size_t printers = game ? game->SpawnedPrinters.size() : 0;
  EnsureDots(printers);
  current = -1;
  if (Camera && printers > 0) {
    const float x = Camera->WorldPosition().x;
    float nearest = std::numeric_limits<float>::max();
    for (size_t i = 0; i < printers; ++i) {
      const float distance = std::abs(game->SpawnedPrinters[i]->WorldPosition().x - x);
      // Strictly less, so of two printers equally far away the one earlier in the list keeps the
      // light.
      if (distance < nearest) {
        nearest = distance;
        current = static_cast<int>(i);
      }
    }
  }
  for (size_t i = 0; i < dots.size(); ++i) dots[i]->color = static_cast<int>(i) == current ? Lit : Unlit;
  if (Strip && Strip->ActiveSelf() != (printers > 1)) Strip->SetActive(printers > 1);
}

}  // namespace sh
