/*
 * Celebrates a rise of the merge level in two stages. The manager's event fills and shows the
 * banner and sets a pending flag; the per-frame update then runs the banner's timer and, once no
 * window is open, spends the flag on a round of bursts at the printers in view. Each burst object
 * is recorded in spent_, whose entries the update ages, animates and finally destroys. Hiding the
 * banner early leaves the bursts pending.
 */
#include "merge/MergeLevelUpUI.h"

#include "core/GameManager.h"
#include "core/IncomeModel.h"
#include "merge/MergeOutlookUI.h"
#include "merge/ObjectMergerManager.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "shell/Burst.h"
#include "shell/IncomeUI.h"
#include "shell/ScalePop.h"
#include "shell/SettingsManager.h"
#include "shell/WindowsManager.h"

namespace sh {
namespace {

// The sparks rise from above the print bed, where the new object will grow.
constexpr float kBurstAboveBed = 1.4f;
// Canvas units the new object's picture rises over a burst.
constexpr float kPictureRise = 260.0f;

}  // namespace

void MergeLevelUpUI::Start() {
  if (ObjectMergerManager::Instance)
    ObjectMergerManager::Instance->OnMergeLevelRaised.AddListener([this] { OnMergeLevelRaised(); });
}

bool MergeLevelUpUI::BannerShown() const { return banner && banner->ActiveSelf(); }

void MergeLevelUpUI::OnMergeLevelRaised() {
  const GameManager* game = GameManager::Instance;
  const ObjectMergerManager* merger = ObjectMergerManager::Instance;
  if (!game || !merger) return;
  const int level = merger->currentLevel;
  const PrinterObject* object = game->GetObjectByIndex(level - 1);
  // Both incomes come from one local copy of the levels, so they differ in the merge level alone.
  // The event fires after the level went up: at a rise to 3, before is priced at 2.
  income::IncomeLevels levels = income::IncomeLevelsOf(*game);
  const double after = income::IncomePerSecond(*game, levels);
  levels.mergeLevel = level - 1;
  const double before = income::IncomePerSecond(*game, levels);
  if (icon) icon->picture = merger->GetObjectIcon(level);
  if (title) title->text = "New object: " + (object ? object->ObjectName : std::string("?"));
  if (detail)
    detail->text = "Income " + IncomeUI::IncomeText(before) + " → " + IncomeUI::IncomeText(after) + " (" +
                   MergeOutlookUI::FactorText(MergeOutlookUI::IncomeFactor(*game, level - 1, level)) + ")";
  if (banner) {
    banner->SetActive(true);
    if (auto* pop = banner->GetComponent<ScalePop>()) pop->Play();
    if (auto* sparks = banner->GetComponent<Burst>()) sparks->Play();
  }
  // A further rise while the banner shows starts the full four seconds again. The flag does not
  // count rises: several with the board open give one round of bursts, with the picture of the
  // level reached by then.
  bannerLeft_ = kBannerSeconds;
  burstsPending_ = true;
}

void MergeLevelUpUI::HideBanner() {
  if (banner) banner->SetActive(false);
  bannerLeft_ = 0.0f;
}

void MergeLevelUpUI::Update() {
  const float dt = static_cast<float>(GetScene().DeltaTime());
  if (bannerLeft_ > 0.0f && (bannerLeft_ -= dt) <= 0.0f) HideBanner();
  // The printers stand behind the shade of any window; they greet the object once seen.
  if (burstsPending_ && !(WindowsManager::Instance && WindowsManager::Instance->IsAnyWindowOpen()))
    BurstAtPrinters();
  // The index moves on only past a live entry; after an erase the next entry has slid into the
  // same place.
  for (size_t i = 0; i < spent_.size();) {
    Spent& burst = spent_[i];
    if ((burst.left -= dt) > 0.0f) {
      // Age runs from 0 towards 1. With 0.18 s left of 1.2 it is 0.85: the picture stands 221
      // units up (negative y is up here) and its alpha is 0.15 / 0.3 = 0.5.
      const float age = 1.0f - burst.left / kBurstSeconds;
      if (burst.picture) {
        burst.picture->Owner().transform.localPosition = Vec3(0.0f, -kPictureRise * age, 0.0f);
        burst.picture->color.a = age < 0.7f ? 1.0f : (1.0f - age) / 0.3f;
      }
      ++i;
      continue;
    }
    GetScene().Destroy(*spent_[i].object);
    spent_.erase(spent_.begin() + static_cast<long>(i));
  }
}

void MergeLevelUpUI::BurstAtPrinters() {
  // Cleared before the checks below, so a round without a camera or layer is dropped, not tried
  // again each frame.
  burstsPending_ = false;
  Scene& scene = GetScene();
  const GameManager* game = GameManager::Instance;
  const Camera* camera = scene.FindObjectOfType<Camera>();
  const Vec2 screen = scene.GetInput().screenSize;
  if (game && camera && burstLayer)
    for (const SceneObject* printer : game->SpawnedPrinters) {
      Vec2 pixel;
      if (!camera->WorldToScreenPoint(printer->WorldPosition() + Vec3(0.0f, kBurstAboveBed, 0.0f), screen,
                                      pixel))
        continue;
      if (pixel.x < 0.0f || pixel.y < 0.0f || pixel.x > screen.x || pixel.y > screen.y) continue;
      SceneObject& at = scene.CreateObject("PrinterBurst", burstLayer);
      RectTransform& rect = at.AddComponent<RectTransform>();
      // Anchored at the layer's zero corner, from which the position below counts; dividing by the
      // canvas scale turns pixels into canvas units, so 540 pixels at a scale of 2 become 270.
      rect.anchorMin = rect.anchorMax = Vec2(0.0f);
      rect.sizeDelta = Vec2(40.0f);
      at.transform.localPosition = Vec3(pixel / ui::CanvasScale(screen), 0.0f);
      Burst& sparks = at.AddComponent<Burst>();
      sparks.color = Rgba(255, 210, 74);
      sparks.sparks = 18;
      sparks.reach = 260.0f;
      sparks.sparkSize = 30.0f;
      sparks.seconds = 0.9f;
      sparks.Play();
      Image* picture = nullptr;
      // A picture that rises is motion; with less of it asked for, the sparks' answer stays
      // out too (the burst knows).
      if (ObjectMergerManager::Instance && !SettingsManager::ReducesMotion()) {
        SceneObject& rising = scene.CreateObject("NewObject", &at);
        RectTransform& pictureRect = rising.AddComponent<RectTransform>();
        pictureRect.sizeDelta = Vec2(170.0f);
        picture = &rising.AddComponent<Image>();
        picture->picture =
            ObjectMergerManager::Instance->GetObjectIcon(ObjectMergerManager::Instance->currentLevel);
        picture->preserveAspect = true;
        picture->raycastTarget = false;
      }
      // Kept for 1.2 s, longer than the 0.9 s set for the sparks. The picture is null under
      // reduced motion, so the update tests it.
      spent_.push_back({&at, picture, kBurstSeconds});
      ++burstsPlayed_;
    }
  if (incomeLine)
    if (auto* pop = incomeLine->GetComponent<ScalePop>()) pop->Play();
}

}  // namespace sh
