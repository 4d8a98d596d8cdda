/*
 * Shows the row of printers as a strip of dots, lit where the camera stands, and moves the camera
 * when the strip is tapped. Each update counts the printers, matches the number of dots, finds the
 * printer nearest the camera and then styles the dots; each step uses what the one before it
 * stored. A tap reads the window of printers left by the last placing, then repeats the last two
 * steps so the dots follow at once.
 */
#include "shell/PrinterDotsUI.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/GameManager.h"
#include "platform/engine/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "shell/Toast.h"

namespace sh {
namespace {

float DotX(int i) { return PrinterDotsUI::kPadding + PrinterDotsUI::kDotSize * 0.5f + static_cast<float>(i) * (PrinterDotsUI::kDotSize + PrinterDotsUI::kDotGap); }

}  // namespace

void PrinterDotsUI::EnsureDots(size_t count) {
  // The strip's width and the dots' positions depend only on the count, so they are laid out again
  // only when it changes.
  if (!Strip || dots_.size() == count) return;
  while (dots_.size() > count) {
    GetScene().Destroy(dots_.back()->Owner());
    dots_.pop_back();
  }
  while (dots_.size() < count) {
    SceneObject& dot = GetScene().CreateObject("Dot" + std::to_string(dots_.size()), Strip);
    RectTransform& rect = dot.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = Vec2(0.0f, 0.5f);
    rect.pivot = Vec2(0.5f);
    rect.sizeDelta = Vec2(kDotSize);
    Image& image = dot.AddComponent<Image>();
    // Rounded for the largest size, since any dot may become the current one.
    image.cornerRadius = kCurrentDotSize * 0.5f;
    image.raycastTarget = false;
    dots_.push_back(&image);
  }
  const float n = static_cast<float>(count);
  if (auto* strip = Strip->GetComponent<RectTransform>())
    strip->sizeDelta.x = 2.0f * kPadding + n * kDotSize + std::max(n - 1.0f, 0.0f) * kDotGap;
  for (size_t i = 0; i < dots_.size(); ++i)
    dots_[i]->Owner().transform.localPosition = Vec3(DotX(static_cast<int>(i)), 0.0f, 0.0f);
}

void PrinterDotsUI::FindCurrent() {
  const GameManager* game = GameManager::Instance;
  current_ = -1;
  if (!Camera || !game || printers_ == 0) return;
  const float x = Camera->WorldPosition().x;
  float nearest = std::numeric_limits<float>::max();
  for (int i = 0; i < printers_; ++i) {
    const float distance = std::abs(game->SpawnedPrinters[static_cast<size_t>(i)]->WorldPosition().x - x);
    // The strict comparison gives a tie to the printer earlier in the row.
    if (distance < nearest) {
      nearest = distance;
      current_ = i;
    }
  }
}

// With 10 printers, 5 dots and printer 6 current, first_ is clamp(6 - 2, 0, 5) = 4, so the dots
// stand for printers 4 to 8. With no current printer the window starts at 0.
void PrinterDotsUI::Place() {
  const int shown = static_cast<int>(dots_.size());
  // The window of shown printers keeps the current one in its middle, as far as the row allows.
  first_ = std::clamp(std::max(current_, 0) - shown / 2, 0, std::max(printers_ - shown, 0));
  for (int i = 0; i < shown; ++i) {
    const int printer = first_ + i;
    // An end dot shrinks when the row goes on past it; in a window of 4 to 8 out of 0 to 9, both
    // do.
    const bool cutEnd = (i == 0 && first_ > 0) || (i == shown - 1 && printer < printers_ - 1);
    const float size = printer == current_ ? kCurrentDotSize : cutEnd ? kDotSize * 0.55f : kDotSize;
    dots_[static_cast<size_t>(i)]->Owner().GetComponent<RectTransform>()->sizeDelta = Vec2(size);
    dots_[static_cast<size_t>(i)]->color = printer == current_ ? Lit : Unlit;
  }
}

void PrinterDotsUI::Update() {
  const GameManager* game = GameManager::Instance;
  printers_ = game ? static_cast<int>(game->SpawnedPrinters.size()) : 0;
  EnsureDots(static_cast<size_t>(std::min(printers_, kMaxDots)));
  FindCurrent();
  Place();
  if (Strip && Strip->ActiveSelf() != (printers_ > 1)) Strip->SetActive(printers_ > 1);
}

void PrinterDotsUI::OnStripTap(Vec2 screenPosition) {
  const GameManager* game = GameManager::Instance;
  if (!Strip || !Camera || !game || dots_.empty()) return;
  const Vec2 screen = GetScene().GetInput().screenSize;
  ScreenRect rect;
  if (!ui::GetScreenRect(*Strip, screen, rect) || rect.Size().x <= 0.0f) return;
  // From the finger's place along the strip to the nearest dot, in the strip's own units.
  const auto* stripRect = Strip->GetComponent<RectTransform>();
  // On a strip 200 units wide drawn over 400 pixels, a tap 100 pixels from its left edge lands at
  // 50 units.
  const float along = (screenPosition.x - rect.min.x) / rect.Size().x * stripRect->sizeDelta.x;
  // Rounding splits each gap between its two neighbours, and the clamp gives taps on the padding
  // to the end dots.
  const int dot = std::clamp(static_cast<int>(std::lround((along - DotX(0)) / (kDotSize + kDotGap))), 0,
                             static_cast<int>(dots_.size()) - 1);
  const int printer = first_ + dot;
  Vec3 at = Camera->transform.localPosition;
  at.x = game->SpawnedPrinters[static_cast<size_t>(printer)]->WorldPosition().x;
  Camera->transform.localPosition = at;
  FindCurrent();
  Place();
  Toast::Say(GetScene(), "Printer " + std::to_string(printer + 1) + " of " + std::to_string(printers_));
}

}  // namespace sh
