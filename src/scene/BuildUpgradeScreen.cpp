// The upgrade screen: a window opened from the action bar, one tab per upgrade category
// across the top of its card, one content panel per category below, one row per upgrade.
#include <algorithm>
#include <string>

#include "core/GameManager.h"
#include "platform/engine/Scene.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"
#include "shell/AudioManager.h"
#include "shell/Burst.h"
#include "shell/RefusedTap.h"
#include "shell/ScalePop.h"
#include "shell/Shake.h"
#include "shell/WindowObject.h"
#include "upgrades/SaveablePrinterUpgrade.h"
#include "upgrades/UpgradeButtonUI.h"
#include "upgrades/UpgradeCategoryManagerUI.h"
#include "upgrades/UpgradeManagerUI.h"
#include "upgrades/UpgradesManagerUI.h"

namespace sh {
namespace {

// The card's layout, top to bottom: header (from the kit), tabs, the buy-mode toggle, rows.
constexpr float kPanelWidth = 1000.0f;
// The height the kit's header takes up; everything below is stacked from here, so changing it
// moves the tabs, the toggle and the rows together.
constexpr float kTabsTop = 160.0f;
constexpr float kTabHeight = 128.0f;
// 160 + 128 + 20 = 308.
constexpr float kToggleTop = kTabsTop + kTabHeight + 20.0f;
constexpr float kToggleHeight = 92.0f;
// 308 + 92 + 20 = 420, the top of the rows measured from the top of the card.
constexpr float kContentTop = kToggleTop + kToggleHeight + 20.0f;
constexpr float kRowHeight = 206.0f;
constexpr float kMinRowHeight = 132.0f;
constexpr float kRowSpacing = 18.0f;
constexpr float kTallestPanel = 1760.0f;
constexpr float kShortestPanel = 1000.0f;

// Reads a colour from the "ui" section of the configuration. The section is checked before the
// key, so a configuration without either gives the fallback.
Color UiColor(const BuildContext& ctx, const std::string& key, Color fallback) {
  const ConfigNode root = ctx.config.Root();
  if (!root.Has("ui") || !root["ui"].Has(key)) return fallback;
  return root["ui"][key].ColorValue();
}

// Filled by position with plain floats, so a swapped pair would still compile. The shortest panel
// comes before the tallest, the reverse of the constants above.
constexpr kit::ListFit kListFit{kContentTop, kRowHeight,     kMinRowHeight,
                                kRowSpacing, kShortestPanel, kTallestPanel};

// The buy button's face when it cannot be pressed: plainly grey, never a second green.
const Color kUnavailableFace = Rgba(168, 170, 176);

// An amber label over the top edge of the buy button: the screen's best buy.
SceneObject& MakeBestBuyTag(SceneObject& row, float buyWidth) {
  constexpr Vec2 kSize(200.0f, 46.0f);
  Image& tag = kit::MakePanel(
      row, "BestBuy",
      kit::Place::At(Vec2(1.0f, 0.0f), kSize, Vec2(-(22.0f + (buyWidth - kSize.x) * 0.5f), -12.0f)),
      kit::color::kAmber, kSize.y * 0.5f);
  kit::MakeIcon(tag.Owner(), "Star", kit::Place::At(Vec2(0.0f, 0.5f), Vec2(38.0f), Vec2(8.0f, 0.0f)), "star");
  kit::MakeText(tag.Owner(), "Text", kit::Place::Margins(44.0f, 0.0f, 8.0f, 0.0f), "Best buy",
                kit::kSmallSize - 4.0f, kit::color::kInk, TextAlign::Center, true);
  tag.Owner().SetActive(false);
  return tag.Owner();
}

// One upgrade row: the icon in a round well; the name, what the upgrade does now and after
// the purchase, and the level on the left; the buy button with the price on the right.
ObjectTemplate RowTemplate(float height) {
  return {"UpgradeRow", [height](SceneObject& root) {
            const kit::RowCard look = kit::MakeRowCard(root, height, 56.0f, 20.0f, 0.12f, "");
            UpgradeManagerUI& row = root.AddComponent<UpgradeManagerUI>();
            root.AddComponent<ScalePop>().peak = 0.04f;
            const float well = height - 56.0f;
            row.Upgrade_Icon = look.icon;
            const float textLeft = well + 40.0f;
            constexpr float kBuyWidth = 240.0f;
            constexpr float kTextRight = kBuyWidth + 40.0f;
            constexpr float kPad = 14.0f;
            const float line = (height - 2.0f * kPad) / 3.0f;
            auto band = [&](int i) {
              const float top = kPad + line * static_cast<float>(i);
              return kit::Place::Margins(textLeft, top, kTextRight, height - top - line);
            };
            row.Upgrade_NameText = &kit::MakeText(root, "Name", band(0), "", kit::kBodySize,
                                                  kit::color::kCream, TextAlign::Left, true);
            row.Effect_Text = &kit::MakeText(root, "Effect", band(1), "", kit::kSmallSize, kit::color::kCoin,
                                             TextAlign::Left);
            row.Level_NumberText = &kit::MakeText(root, "Level", band(2), "", kit::kSmallSize,
                                                  kit::color::kCreamMuted, TextAlign::Left);

            kit::ButtonStyle buy;
            buy.face = kit::color::kGreen;
            buy.radius = 30.0f;
            const kit::IconButton button = kit::MakeButton(
                root, "Buy", kit::Place::At(Vec2(1.0f, 0.5f), Vec2(kBuyWidth, height - 56.0f), Vec2(-22, 0)),
                buy);
            row.Upgrade_Button = button.button;
            row.buyableFaceColor = buy.face;
            row.unavailableFaceColor = kUnavailableFace;
            // Disabled until the first refresh decides, so a row never looks buyable unchecked.
            button.button->interactable = false;
            button.face->color = kUnavailableFace;
            // The price over what it brings: "$96" above "+50 %/s".
            const float face = height - 56.0f;
            row.Upgrade_Price =
                &kit::MakeText(*button.object, "Price", kit::Place::Margins(8.0f, 6.0f, 8.0f, face * 0.42f),
                               "", kit::kBodySize, kit::color::kCream, TextAlign::Center, true);
            row.Gain_Text =
                &kit::MakeText(*button.object, "Gain", kit::Place::Margins(8.0f, face * 0.56f, 8.0f, 10.0f),
                               "", kit::kSmallSize - 2.0f, kit::color::kCream, TextAlign::Center);
            row.Upgrade_Price->Owner().AddComponent<Shake>();
            row.LockIcon = &kit::MakeIcon(*button.object, "Lock",
                                          kit::Place::At(Vec2(0.0f), Vec2(56.0f), Vec2(-14.0f, -14.0f)), "lock");
            Burst& sparks = button.object->AddComponent<Burst>();
            sparks.color = kit::color::kCoin;
            sparks.reach = 170.0f;
            button.object->AddComponent<RefusedTap>().OnRefused.AddListener([&row] { row.OnRefusedTap(); });
            row.BestBuyTag = &MakeBestBuyTag(root, kBuyWidth);
          }};
}

// A category tab: the tinted face with the category's name, and the badge on its corner.
UpgradeButtonUI& MakeTab(SceneObject& tabs, int index, const PrinterUpgradeCategory& category, float width,
                         UpgradesManagerUI& screen, Color tint) {
  kit::ButtonStyle style;
  style.face = tint;
  style.label = category.Category_Name;
  style.labelColor = kit::color::kCream;
  const kit::IconButton tab = kit::MakeButton(tabs, "Tab" + std::to_string(index),
                                              kit::Place::Centered(Vec2(width, kTabHeight)), style);
  UpgradeButtonUI& button = tab.object->AddComponent<UpgradeButtonUI>();
  button.upgradesManager = &screen;
  const kit::Badge badge = kit::MakeBadge(*tab.object);
  button.AvailableBoostersUI = badge.object;
  button.AvailableBoostersTextUI = badge.count;
  badge.object->SetActive(false);
  // The best buy's star inside the tab, before its name.
  Image& mark = kit::MakeIcon(*tab.object, "BestBuy",
                              kit::Place::At(Vec2(0.0f, 0.5f), Vec2(56.0f), Vec2(22.0f, 0.0f)), "star");
  button.BestBuyMark = &mark.Owner();
  mark.Owner().SetActive(false);
  return button;
}

// A category's content panel; its "Rows" stack is where the rows go.
UpgradeCategoryManagerUI& MakeContent(SceneObject& card, int index) {
  // Every category's panel takes the same rectangle under the toggle, so two shown together would
  // overlap.
  SceneObject& content =
      kit::MakeUi(card, "Content" + std::to_string(index),
                  kit::Place::Margins(kit::kMargin, kContentTop, kit::kMargin, kit::kMargin));
  UpgradeCategoryManagerUI& panel = content.AddComponent<UpgradeCategoryManagerUI>();
  SceneObject& rows = kit::MakeUi(content, "Rows", kit::Place::Fill());
  rows.AddComponent<kit::LayoutStack>().spacing = kRowSpacing;
  // Left empty here; this is the parent for rows made from the screen's template.
  panel.ContentSpawn = &rows;
  return panel;
}

// The buy-mode toggle under the tabs: "Buy" and one button per mode, tinted like the tabs.
void MakeBuyModeToggle(SceneObject& panel, UpgradesManagerUI& screen) {
  SceneObject& strip =
      kit::MakeUi(panel, "BuyMode", kit::Place::TopStrip(kToggleHeight, kToggleTop, kit::kMargin));
  constexpr float kLabelWidth = 130.0f;
  constexpr float kButtonWidth = 170.0f;
  constexpr float kGap = 16.0f;
  // 130 + 3 * 170 + 3 * 16 = 688. The factor 3 is the number of modes below, so a fourth mode
  // needs it changed to keep the strip centred.
  constexpr float kWidth = kLabelWidth + 3.0f * kButtonWidth + 3.0f * kGap;
  // `x` is the left edge of the next piece, measured from the strip's middle. It starts at -344,
  // the buttons begin at -198, -12 and 174, and the last one ends at 344.
  float x = -kWidth * 0.5f;
  kit::MakeText(strip, "Label",
                kit::Place::Centered(Vec2(kLabelWidth, kToggleHeight), Vec2(x + kLabelWidth * 0.5f, 0)),
                "Buy", kit::kBodySize, kit::color::kCreamMuted, TextAlign::Center, true);
  x += kLabelWidth + kGap;
  const std::pair<BuyMode, const char*> modes[] = {
      {BuyMode::One, "×1"}, {BuyMode::Ten, "×10"}, {BuyMode::Max, "Max"}};
  for (const auto& [mode, label] : modes) {
    kit::ButtonStyle style;
    // Read from the screen, so its colours must be set before this function is called.
    style.face = screen.printerUpgradesButtonInactiveColor;
    style.label = label;
    style.labelColor = kit::color::kCream;
    style.radius = kToggleHeight * 0.5f;
    // Object names stay plain ASCII, while the labels use the multiplication sign.
    const std::string name = mode == BuyMode::One ? "X1" : mode == BuyMode::Ten ? "X10" : "Max";
    const kit::IconButton button = kit::MakeButton(
        strip, name,
        kit::Place::Centered(Vec2(kButtonWidth, kToggleHeight), Vec2(x + kButtonWidth * 0.5f, 0)), style);
    // The mode is copied into the listener, since the loop variable is gone by the time of a
    // click. It is captured with an initialiser because a structured binding cannot be captured by
    // name before C++20.
    button.button->onClick.AddListener([&screen, mode = mode] {
      // A missing AudioManager costs only the click sound; the mode still changes.
      if (AudioManager::Instance) AudioManager::Instance->PlayOnButtonPressEffect();
      screen.SetBuyMode(mode);
    });
    // Keeps each face with its mode so that the screen can recolour the selected one.
    screen.BuyModeButtons.emplace_back(mode, button.face);
    x += kButtonWidth + kGap;
  }
}

nlohmann::json ScreenState(const Scene& scene) {
  const auto* screen = scene.FindObjectOfType<UpgradesManagerUI>();
  if (!screen) return nullptr;
  nlohmann::json tabs = nlohmann::json::array();
  for (size_t i = 0; i < screen->UpgradeCategories.size(); ++i) {
    const UpgradeCategoriesManagerItem& entry = screen->UpgradeCategories[i];
    const UpgradeButtonUI* tab = entry.UpgradeCategoryButton;
    const bool badgeShown = tab && tab->AvailableBoostersUI && tab->AvailableBoostersUI->ActiveSelf();
    nlohmann::json rows = nlohmann::json::array();
    for (const UpgradeManagerUI* row : entry.UpgradeItems)
      rows.push_back({{"name", row->Upgrade_NameText->text},
                      {"effect", row->Effect_Text ? row->Effect_Text->text : ""},
                      {"level", row->Level_NumberText->text},
                      {"price", row->Upgrade_Price->text},
                      {"gain", row->Gain_Text ? row->Gain_Text->text : ""},
                      {"bestBuy", row == screen->BestBuy()},
                      {"buy", row->Upgrade_Button->interactable}});
    tabs.push_back(
        {{"selected", tab && tab == screen->currentSelectedUpgradesButton},
         {"badge", badgeShown ? nlohmann::json(tab->AvailableBoostersTextUI->text) : nlohmann::json(nullptr)},
         {"rows", rows}});
  }
  return tabs;
}

}  // namespace

void BuildUpgradeScreen(BuildContext& ctx) {
  GameManager* game = ctx.scene.FindObjectOfType<GameManager>();
  std::vector<PrinterUpgradeCategory> none;
  std::vector<PrinterUpgradeCategory>& categories = game ? game->UpgradesCategories : none;
  size_t rows = 0;
  for (const PrinterUpgradeCategory& category : categories)
    rows = std::max(rows, category.Category_Items.size());
  const kit::ListSizes sizes = kit::FitList(kListFit, rows);

  const kit::IconButton open = kit::AddBarButton(ctx, "UpgradesButton", "printing speed", "Upgrades");
  const kit::WindowFrame frame =
      kit::MakeWindow(ctx, "Upgrades", "Upgrades", Vec2(kPanelWidth, sizes.panelHeight), open.button);
  UpgradesManagerUI& screen = frame.root->AddComponent<UpgradesManagerUI>();
  screen.printerUpgradesButtonActiveColor = UiColor(ctx, "upgradeTabActiveColor", kit::color::kAmber);
  screen.printerUpgradesButtonInactiveColor = UiColor(ctx, "upgradeTabInactiveColor", kit::color::kTealDark);
  screen.UpgradePrefab = RowTemplate(sizes.rowHeight);
  MakeBuyModeToggle(*frame.panel, screen);

  SceneObject& tabs =
      kit::MakeUi(*frame.panel, "Tabs", kit::Place::TopStrip(kTabHeight, kTabsTop, kit::kMargin));
  tabs.AddComponent<kit::LayoutStack>().mode = kit::LayoutStack::Mode::Spread;
  screen.printerUpgradesButtonsParent = &tabs;
  const float slots = static_cast<float>(std::max<size_t>(categories.size(), 1));
  const float tabWidth = (kPanelWidth - 2.0f * kit::kMargin) / slots - 16.0f;
  for (size_t i = 0; i < categories.size(); ++i) {
    const int id = static_cast<int>(i);
    UpgradeCategoriesManagerItem entry;
    entry.UpgradeCategoryButton =
        &MakeTab(tabs, id, categories[i], tabWidth, screen, screen.printerUpgradesButtonInactiveColor);
    entry.UpgradeCategoryManager = &MakeContent(*frame.panel, id);
    screen.UpgradeCategories.push_back(std::move(entry));
  }
  // Rows that were hidden missed the money changes since they were last shown.
  frame.window->OnWindowOpenEvent.AddListener([&screen] {
    if (screen.UpgradeCategories.empty()) return;
    UpgradeButtonUI* tab = screen.currentSelectedUpgradesButton;
    screen.SetCurrentButton(tab ? tab : screen.UpgradeCategories.front().UpgradeCategoryButton);
    screen.ShowBestBuy();
  });
  ctx.AddState("upgradeScreen", ScreenState);
  ctx.AddState("upgradeBuyMode", [](const Scene& scene) {
    const auto* screen = scene.FindObjectOfType<UpgradesManagerUI>();
    return screen ? nlohmann::json(std::string(BuyModeName(screen->GetBuyMode()))) : nlohmann::json(nullptr);
  });
}

}  // namespace sh
