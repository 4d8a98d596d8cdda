// The presentation shell: the canvas with its HUD (counters on top, the action bar at the
// bottom, the printer view free in between), the window layer and its manager, and the
// camera's pan control.
#include <functional>

#include "platform/engine/DebugLog.h"
#include "platform/engine/Scene.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"
#include "shell/CameraController.h"
#include "shell/IncomeUI.h"
#include "shell/NoticeUI.h"
#include "shell/QuietTaps.h"
#include "shell/SaleLabels.h"
#include "shell/ScalePop.h"
#include "shell/TapAnswer.h"
#include "shell/Toast.h"
#include "shell/UIManager.h"
#include "shell/WindowObject.h"
#include "shell/WindowsManager.h"

namespace sh {
namespace {

SceneObject& Managers(BuildContext& ctx);

constexpr float kTopBarHeight = 190.0f;
constexpr float kCounterHeight = 112.0f;
// Wide enough for the largest balances a record may hold ("179.77dt", and the ten digits of
// 2147483647 gems a little smaller), with the settings gear between them.
constexpr float kCounterWidth = 440.0f;
constexpr float kBottomBarHeight = 220.0f;

// A pill with an icon on the left and a big number, e.g. the money counter; a tap on it
// calls `onTap`.
Text& MakeCounter(SceneObject& bar, const std::string& name, const std::string& icon, Vec2 anchor,
                  std::function<void()> onTap) {
  const Vec2 offset(anchor.x < 0.5f ? 28.0f : -28.0f, 44.0f);
  Image& pill = kit::MakePanel(bar, name, kit::Place::At(anchor, Vec2(kCounterWidth, kCounterHeight), offset),
                               Rgba(17, 27, 43, 225), kCounterHeight * 0.5f, true);
  SceneObject& body = pill.Owner();
  body.AddComponent<TapAnswer>().OnTap.AddListener(std::move(onTap));
  kit::MakePanel(body, "Well", kit::Place::At(Vec2(0.0f, 0.5f), Vec2(96.0f), Vec2(8.0f, 0.0f)),
                 kit::color::kTealDark, 48.0f);
  kit::MakeIcon(body, "Icon", kit::Place::At(Vec2(0.0f, 0.5f), Vec2(84.0f), Vec2(14.0f, 0.0f)), icon);
  return kit::MakeText(body, "Text", kit::Place::Margins(124.0f, 0.0f, 28.0f, 0.0f), "0", kit::kCounterSize,
                       kit::color::kCream, TextAlign::Left, true);
}

// The income per second as a second, smaller line under the balance, inside the money pill.
void AddIncomeLine(SceneObject& topBar, Text& moneyText) {
  SceneObject& pill = *moneyText.Owner().Parent();
  // The balance keeps the upper part of the pill.
  const kit::Place upper = kit::Place::Margins(124.0f, 0.0f, 28.0f, 40.0f);
  kit::RectOf(moneyText.Owner()).sizeDelta = upper.size;
  moneyText.Owner().transform.localPosition = Vec3(upper.position, 0.0f);
  Text& income = kit::MakeText(pill, "Income", kit::Place::Margins(126.0f, 66.0f, 28.0f, 4.0f), "",
                               kit::kSmallSize, kit::color::kCoin, TextAlign::Left, true);
  // A rise of the merge level pops it.
  income.Owner().AddComponent<ScalePop>().peak = 0.3f;
  topBar.AddComponent<IncomeUI>().incomeText = &income;
}

void BuildHud(BuildContext& ctx) {
  SceneObject& topBar = kit::MakeUi(*ctx.canvas, "TopBar", kit::Place::TopStrip(kTopBarHeight));
  ctx.topBar = &topBar;
  UIManager& counters = topBar.AddComponent<UIManager>();
  counters.moneyText =
      &MakeCounter(topBar, "Money", "coin", Vec2(0.0f, 0.0f), [&counters] { counters.OnMoneyTap(); });
  counters.gemsText =
      &MakeCounter(topBar, "Gems", "gem", Vec2(1.0f, 0.0f), [&counters] { counters.OnGemsTap(); });
  AddIncomeLine(topBar, *counters.moneyText);
  ctx.AddState("income", [](const Scene& scene) {
    const auto* shown = scene.FindObjectOfType<IncomeUI>();
    if (!shown) return nlohmann::json(nullptr);
    return nlohmann::json{{"perSecond", shown->Shown()},
                          {"text", shown->incomeText ? shown->incomeText->text : ""}};
  });

  Image& bottomBar =
      kit::MakePanel(*ctx.canvas, "BottomBar", kit::Place::BottomStrip(kBottomBarHeight, 24.0f, 20.0f),
                     Rgba(17, 27, 43, 235), 52.0f);
  bottomBar.Owner().AddComponent<kit::LayoutStack>().mode = kit::LayoutStack::Mode::Spread;
  ctx.bottomBar = &bottomBar.Owner();
}

// The floating "+$45" of each sale, over the printer view and under the rest of the HUD.
void BuildSaleLabels(BuildContext& ctx) {
  SceneObject& layer = kit::MakeUi(*ctx.canvas, "SaleLabels", kit::Place::Fill());
  SaleLabels& labels = layer.AddComponent<SaleLabels>();
  labels.color = kit::color::kCoin;
  ctx.AddState("saleLabels", [](const Scene& scene) {
    const auto* shown = scene.FindObjectOfType<SaleLabels>();
    return shown ? nlohmann::json(shown->Shown()) : nlohmann::json::array();
  });
}

// The line that answers taps with nothing else to show, centred above the action bar, clear
// of the printer dots and the first-time hints that sit on the bar. It answers taps in a
// window too, so it is drawn above the window layer; it lets every touch through.
void BuildToast(BuildContext& ctx) {
  SceneObject& holder = kit::MakeUi(*ctx.canvas, "Toast",
                                    kit::Place::At(Vec2(0.5f, 1.0f), Vec2(860.0f, 104.0f), Vec2(0, -450.0f)));
  Toast& toast = holder.AddComponent<Toast>();
  toast.HudOffset = Vec2(0, -450.0f);
  toast.WindowOffset = Vec2(0, 24.0f);
  holder.AddComponent<kit::DrawOnTop>();
  Image& bubble = kit::MakePanel(holder, "Bubble", kit::Place::Fill(), Rgba(17, 27, 43, 235), 52.0f);
  toast.Bubble = &bubble.Owner();
  toast.Line = &kit::MakeText(bubble.Owner(), "Text", kit::Place::Fill(12.0f), "", kit::kBodySize - 2.0f,
                              kit::color::kCream, TextAlign::Center, true);
  bubble.Owner().SetActive(false);
  ctx.AddState("toast", [](const Scene& scene) {
    const auto* shown = scene.FindObjectOfType<Toast>();
    return shown && !shown->Shown().empty() ? nlohmann::json(shown->Shown()) : nlohmann::json(nullptr);
  });
}

void BuildWindowLayer(BuildContext& ctx) {
  Image& shade =
      kit::MakePanel(*ctx.canvas, "WindowBackground", kit::Place::Fill(), kit::color::kShade, 0.0f, true);
  shade.Owner().AddComponent<kit::DrawOnTop>();
  shade.Owner().SetActive(false);
  ctx.windowBackground = &shade.Owner();
  SceneObject& windows = kit::MakeUi(*ctx.canvas, "Windows", kit::Place::Fill());
  windows.AddComponent<kit::DrawOnTop>();
  ctx.windows = &windows;
}

// What answers the taps no control takes, with its tap mark over everything but the notice.
void BuildQuietTaps(BuildContext& ctx) {
  SceneObject& holder = ctx.scene.CreateObject("QuietTaps", &Managers(ctx));
  QuietTaps& taps = holder.AddComponent<QuietTaps>();
  taps.Shade = ctx.windowBackground;
  Image& mark =
      kit::MakePanel(*ctx.canvas, "TapMark", kit::Place::At(Vec2(0.0f), Vec2(120.0f)),
                     Color(kit::color::kCream.r, kit::color::kCream.g, kit::color::kCream.b, 0.55f), 60.0f);
  mark.Owner().AddComponent<kit::DrawOnTop>();
  taps.Mark = &mark.Owner();
  ctx.named["QuietTaps"] = &holder;
  ctx.AddState("tapAnswer", [](const Scene&) {
    const QuietTaps* taps = QuietTaps::Instance;
    return taps && !taps->LastAnswer().empty() ? nlohmann::json(taps->LastAnswer()) : nlohmann::json(nullptr);
  });
}

// The banner for what the device kept the game from doing, under the counters and above
// every window, hidden until there is something to say.
void BuildNotice(BuildContext& ctx) {
  Image& banner =
      kit::MakePanel(*ctx.canvas, "Notice", kit::Place::TopStrip(170.0f, kTopBarHeight + 12.0f, 24.0f),
                     Rgba(122, 38, 30, 242), 36.0f);
  SceneObject& object = banner.Owner();
  Text& text = kit::MakeText(object, "Text", kit::Place::Fill(18.0f), "", kit::kBodySize, kit::color::kCream);
  object.AddComponent<kit::DrawOnTop>();
  object.AddComponent<NoticeUI>().messageText = &text;
  ctx.AddState("notice", [](const Scene& scene) {
    const auto* notice = scene.FindObjectOfType<NoticeUI>();
    return notice && !notice->Current().empty() ? nlohmann::json(notice->Current()) : nlohmann::json(nullptr);
  });
}

SceneObject& Managers(BuildContext& ctx) {
  SceneObject*& managers = ctx.named["Managers"];
  if (!managers) managers = ctx.scene.Find("Managers");
  if (!managers) managers = &ctx.scene.CreateObject("Managers");
  return *managers;
}

void BuildWindowsManager(BuildContext& ctx) {
  SceneObject& object = ctx.scene.CreateObject("WindowsManager", &Managers(ctx));
  ctx.named["WindowsManager"] = &object;
  object.AddComponent<WindowsManager>().WindowBG = ctx.windowBackground;

  ctx.AddState("windows", [](const Scene& scene) {
    nlohmann::json state = {{"shown", nullptr}, {"queue", nlohmann::json::array()}};
    const auto* manager = scene.FindObjectOfType<WindowsManager>();
    if (!manager) return state;
    if (manager->CurrentOpenedWindow) state["shown"] = manager->CurrentOpenedWindow->Owner().Name();
    for (const WindowObject* window : manager->QueueWindows) state["queue"].push_back(window->Owner().Name());
    return state;
  });
}

void BuildCameraController(BuildContext& ctx) {
  SceneObject* camera = ctx.scene.Find("Main Camera");
  if (!camera) {
    DebugLog::Log("BuildShell: no \"Main Camera\" to pan");
    return;
  }
  camera->AddComponent<CameraController>();
  ctx.AddState("camera", [](const Scene& scene) {
    const auto* controller = scene.FindObjectOfType<CameraController>();
    if (!controller) return nlohmann::json(nullptr);
    return nlohmann::json{{"x", controller->Owner().WorldPosition().x},
                          {"bounds", {controller->BoundsX[0], controller->BoundsX[1]}}};
  });
}

}  // namespace

void BuildShell(BuildContext& ctx) {
  SceneObject& canvas = ctx.scene.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  canvas.AddComponent<RectTransform>();
  ctx.canvas = &canvas;
  BuildHud(ctx);
  BuildSaleLabels(ctx);
  BuildWindowLayer(ctx);
  BuildToast(ctx);
  BuildWindowsManager(ctx);
  BuildQuietTaps(ctx);
  BuildNotice(ctx);
  BuildCameraController(ctx);
}

}  // namespace sh
