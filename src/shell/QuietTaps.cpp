/*
 * Takes the taps the event system reports as unanswered through up to three stages, stopping at
 * the first that applies: the registered answers, the glow on the open window's close button, the
 * ring at the finger. Glow and ring are countdowns: starting one sets the seconds left, and the
 * per-frame Update lowers them, derives the alpha from what remains and switches the object off at
 * zero.
 */
#include "shell/QuietTaps.h"

#include <algorithm>

#include "platform/engine/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "shell/SettingsManager.h"
#include "shell/WindowObject.h"
#include "shell/WindowsManager.h"

namespace sh {

QuietTaps* QuietTaps::Instance = nullptr;

void Glow::Play() {
  if (!Halo) return;
  // Sampled only while no glow runs: in the middle of a fade the image holds a lowered alpha, and
  // taking that as the base would make every quick repeat dimmer.
  if (Image* image = Halo->GetComponent<Image>(); image && left_ <= 0.0f) alpha_ = image->color.a;
  left_ = kSeconds;
  Halo->SetActive(true);
}

void Glow::Update() {
  if (left_ <= 0.0f || !Halo) return;
  left_ -= GetScene().DeltaTime();
  Image* image = Halo->GetComponent<Image>();
  if (left_ <= 0.0f) {
    Halo->SetActive(false);
    if (image) image->color.a = alpha_;
    return;
  }
  // Fully lit for the first half, then gone over the second.
  if (image) image->color.a = alpha_ * std::min(1.0f, 2.0f * left_ / kSeconds);
}

void QuietTaps::Awake() { Instance = this; }

void QuietTaps::OnDestroy() {
  if (Instance == this) Instance = nullptr;
  // The id stays at -1 until Start, so an object destroyed before then has nothing to remove.
  if (listener_ >= 0) GetScene().GetEventSystem().OnUnansweredTap.RemoveListener(listener_);
}

void QuietTaps::Start() {
  listener_ = GetScene().GetEventSystem().OnUnansweredTap.AddListener([this] { OnTap(); });
  if (Mark) Mark->SetActive(false);
}

void QuietTaps::OnTap() {
  const UnansweredTap& tap = GetScene().GetEventSystem().LastUnansweredTap();
  for (auto it = answers_.rbegin(); it != answers_.rend(); ++it)
    if ((*it)(tap)) {
      last_ = "answer";
      return;
    }
  const WindowsManager* windows = WindowsManager::Instance;
  // Without the null test, a tap on nothing would match a Shade that was left unset.
  if (tap.target && tap.target == Shade && windows && windows->IsAnyWindowOpen()) {
    const Button* close = windows->CurrentOpenedWindow->CloseButton;
    if (Glow* glow = close ? close->Owner().GetComponent<Glow>() : nullptr) {
      glow->Play();
      last_ = "close";
      return;
    }
  }
  ShowMark(tap.position);
  last_ = "mark";
}

void QuietTaps::ShowMark(Vec2 screenPosition) {
  if (!Mark) return;
  Mark->SetActive(true);
  Mark->SetAsLastSibling();
  ui::SetScreenPosition(*Mark, screenPosition, GetScene().GetInput().screenSize);
  markLeft_ = kMarkSeconds;
  // Sets scale and alpha at once, so the ring does not appear with the values its last fade ended
  // on.
  RefreshMark();
}

void QuietTaps::Update() {
  if (!Mark || !Mark->ActiveSelf()) return;
  markLeft_ -= GetScene().DeltaTime();
  RefreshMark();
}

void QuietTaps::RefreshMark() {
  if (markLeft_ <= 0.0f) {
    Mark->SetActive(false);
    return;
  }
  // With 0.225 of 0.45 seconds left, p is 0.5: the scale is 0.75 + 0.25 = 1.0 and the alpha 0.275.
  const float p = 1.0f - markLeft_ / kMarkSeconds;  // 0 at the touch, 1 when gone
  // A ripple that spreads as it fades; held at one size for players who asked for less motion.
  const float grow = SettingsManager::ReducesMotion() ? 0.25f : p * 0.5f;
  Mark->transform.localScale = Vec3(0.75f + grow, 0.75f + grow, 1.0f);
  if (Image* image = Mark->GetComponent<Image>()) image->color.a = 0.55f * (1.0f - p);
}

}  // namespace sh
