// The player level in the HUD: a bar under the counters that fills on its own and gives way
// to the level-up button, and the level-up window with the payout. A tap on the button takes
// the level-up and opens the window, which sounds the level-up fanfare as it appears.
#include "core/LevelManager.h"
#include "core/LevelManagerUI.h"
#include "core/LevelManagerWindowUI.h"
#include "core/LevelTimeHintUI.h"
#include "platform/engine/Scene.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"
#include "shell/AudioManager.h"
#include "shell/Burst.h"
#include "shell/ScalePop.h"
#include "shell/TapAnswer.h"
#include "shell/WindowObject.h"

namespace sh {
namespace {

// Just below the money and gem counters, centred.
constexpr float kBarTop = 176.0f;
constexpr Vec2 kBarSize{600.0f, 104.0f};
constexpr float kTrackInset = 14.0f;

// The pill: a star in a round well on the left, the track with its fill, the level text over it.
void BuildLevelInfo(SceneObject& bar, LevelManagerUI& ui) {
  Image& pill =
      kit::MakePanel(bar, "LevelInfo", kit::Place::Fill(), Rgba(17, 27, 43, 225), kBarSize.y * 0.5f);
  SceneObject& info = pill.Owner();
  ui.LevelInfo = &info;
  const float badge = kBarSize.y - 12.0f;
  kit::MakePanel(info, "Badge", kit::Place::At(Vec2(0.0f, 0.5f), Vec2(badge), Vec2(6.0f, 0.0f)),
                 kit::color::kTeal, badge * 0.5f);
  kit::MakeIcon(info, "Star", kit::Place::At(Vec2(0.0f, 0.5f), Vec2(badge - 18.0f), Vec2(15.0f, 0.0f)),
                "level up");
  const float trackLeft = badge + 20.0f;
  Image& track =
      kit::MakePanel(info, "Track", kit::Place::Margins(trackLeft, kTrackInset, 22.0f, kTrackInset),
                     kit::color::kTealDark, (kBarSize.y - 2.0f * kTrackInset) * 0.5f);
  Image& fill = kit::MakePanel(track.Owner(), "Fill", kit::Place::Fill(), kit::color::kGreen,
                               (kBarSize.y - 2.0f * kTrackInset) * 0.5f);
  fill.fillMethod = FillMethod::Horizontal;
  // A new game's bar starts empty; the load keeps it there.
  fill.fillAmount = 0.0f;
  ui.LevelFillBarUI = &fill;
  ui.LevelTextUI = &kit::MakeText(track.Owner(), "Text", kit::Place::Fill(), "Level 1", kit::kBodySize,
                                  kit::color::kCream, TextAlign::Center, true);

  // A tap on the bar tells how long the level-up is away.
  pill.raycastTarget = true;
  LevelTimeHintUI& hint = info.AddComponent<LevelTimeHintUI>();
  hint.LevelText = ui.LevelTextUI;
  hint.TimeText = &kit::MakeText(track.Owner(), "TimeLeft", kit::Place::Fill(), "", kit::kSmallSize + 2.0f,
                                 kit::color::kCream, TextAlign::Center, true);
  hint.TimeText->enabled = false;
  info.AddComponent<TapAnswer>().OnTap.AddListener([&hint] { hint.Show(); });
  info.AddComponent<ScalePop>().peak = 0.12f;
  Burst& sparks = info.AddComponent<Burst>();
  sparks.color = kit::color::kCoin;
  sparks.sparks = 18;
  sparks.reach = 320.0f;
  sparks.sparkSize = 30.0f;
}

// Takes the place of the level display while the level-up waits for the player.
kit::IconButton BuildLevelUpButton(SceneObject& bar, LevelManagerUI& ui) {
  kit::ButtonStyle style;
  style.face = kit::color::kAmber;
  style.label = "Level up!";
  style.labelColor = kit::color::kInk;
  style.radius = kBarSize.y * 0.5f;
  const kit::IconButton button = kit::MakeButton(bar, "LevelUpButton", kit::Place::Fill(), style);
  kit::MakeIcon(*button.object, "Star",
                kit::Place::At(Vec2(0.0f, 0.5f), Vec2(kBarSize.y - 24.0f), Vec2(18.0f, 0.0f)), "level up",
                kit::color::kInk);
  ui.LevelUpButton = button.button;
  button.object->SetActive(false);
  return button;
}

// The window the level-up opens: the payout under a coin, and a button to take it.
void BuildLevelUpWindow(BuildContext& ctx, Button& levelUpButton, LevelManagerUI& ui) {
  const kit::WindowFrame frame =
      kit::MakeWindow(ctx, "LevelUp", "Level up!", Vec2(820.0f, 820.0f), &levelUpButton);
  ui.LevelUpWindow = frame.window;
  LevelManagerWindowUI& payout = frame.root->AddComponent<LevelManagerWindowUI>();
  SceneObject& body = *frame.body;
  kit::MakeText(body, "Caption", kit::Place::TopStrip(70.0f, 10.0f), "Your workshop earned", kit::kBodySize,
                kit::color::kCreamMuted);
  Image& well =
      kit::MakePanel(body, "Well", kit::Place::At(Vec2(0.5f, 0.0f), Vec2(210.0f), Vec2(0.0f, 100.0f)),
                     kit::color::kTealDark, 105.0f);
  kit::MakeIcon(well.Owner(), "Coin", kit::Place::Fill(26.0f), "coin");
  payout.Coins = &kit::MakeText(body, "Coins", kit::Place::TopStrip(110.0f, 330.0f), "0",
                                kit::kTitleSize * 1.3f, kit::color::kCoin, TextAlign::Center, true);
  kit::ButtonStyle collect;
  collect.face = kit::color::kGreen;
  collect.label = "Collect";
  collect.labelColor = kit::color::kCream;
  const kit::IconButton take = kit::MakeButton(
      body, "Collect", kit::Place::At(Vec2(0.5f, 1.0f), Vec2(420.0f, 130.0f), Vec2(0.0f, -20.0f)), collect);
  WindowObject* window = frame.window;
  take.button->onClick.AddListener([window] { window->OnWindowClose(); });
  frame.window->OnWindowOpenEvent.AddListener([] {
    if (AudioManager::Instance) AudioManager::Instance->PlayOnLevelUpEffect();
  });
}

nlohmann::json HintState(const Scene& scene) {
  const auto* hint = scene.FindObjectOfType<LevelTimeHintUI>();
  if (!hint || !hint->IsShown() || !hint->TimeText) return nullptr;
  return hint->TimeText->text;
}

nlohmann::json LevelBarState(const Scene& scene) {
  const auto* ui = scene.FindObjectOfType<LevelManagerUI>();
  if (!ui) return nullptr;
  const auto* payout = scene.FindObjectOfType<LevelManagerWindowUI>();
  return {{"fill", ui->LevelFillBarUI ? ui->LevelFillBarUI->fillAmount : 0.0f},
          {"buttonShown", ui->LevelUpButton && ui->LevelUpButton->Owner().ActiveSelf()},
          {"text", ui->LevelTextUI ? ui->LevelTextUI->text : ""},
          {"coins", payout && payout->Coins ? payout->Coins->text : ""},
          {"timeHint", HintState(scene)}};
}

}  // namespace

void BuildLevel(BuildContext& ctx) {
  SceneObject& bar =
      kit::MakeUi(*ctx.canvas, "LevelBar", kit::Place::At(Vec2(0.5f, 0.0f), kBarSize, Vec2(0, kBarTop)));
  LevelManagerUI& ui = bar.AddComponent<LevelManagerUI>();
  BuildLevelInfo(bar, ui);
  const kit::IconButton button = BuildLevelUpButton(bar, ui);
  // The window binds its open request to the button after the bar's own listener, so the
  // payout is already in the window when it appears.
  BuildLevelUpWindow(ctx, *button.button, ui);
  ctx.AddState("levelBar", LevelBarState);
}

}  // namespace sh
