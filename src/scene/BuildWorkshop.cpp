// The long game: its manager (built early, so the opening of a new workshop comes before the
// day's reward at a launch), the "Workshop" button on the action bar, the workshop window
// with its perks, the window that asks once more before the workshop closes, and the moment
// the new one opens.
#include <string>

#include "core/NumberSystem.h"
#include "platform/engine/Scene.h"
#include "scene/BuildContext.h"
#include "scene/UiKit.h"
#include "scene/WorkshopConfig.h"
#include "shell/Burst.h"
#include "shell/RefusedTap.h"
#include "shell/ScalePop.h"
#include "shell/WindowObject.h"
#include "workshop/WorkshopManager.h"
#include "workshop/WorkshopWindowUI.h"

namespace sh {
namespace {

using namespace workshop::perk_ids;

// Window heights are added up from these sizes, so changing one moves everything placed below it
// and may leave too little room for the text inside.
constexpr float kPanelWidth = 960.0f;
// Every control is at least 136 canvas units across: 49 CSS px on a 390 px wide phone.
constexpr float kButtonHeight = 136.0f;
constexpr float kGap = 16.0f;
constexpr float kSummaryHeight = 190.0f;
constexpr float kLine = 48.0f;
// A row leaves 14 units above and below its centred buy button: (164 - 136) / 2.
constexpr float kPerkHeight = 164.0f;
constexpr float kBuyWidth = 232.0f;
constexpr float kHeadingHeight = 56.0f;
constexpr float kMessageHeight = 64.0f;

// The perks in the window's order, with their icons.
struct PerkLook {
  std::string_view id;
  const char* icon;
};
// BuildPerkRow indexes this table directly, so it needs an entry for each index below
// WorkshopWindowUI::kPerkRows. The position is also the index a refused tap passes to
// OnRefusedPerk. A fifth perk also means changing the literal 4 in BuildMainWindow's height sums.
constexpr PerkLook kPerkLooks[] = {{kNightShift, "night shift"},
                                   {kGoldenHours, "golden hours"},
                                   {kGoldenTwins, "golden printer"},
                                   {kHeadStart, "boost"}};

// Makes an empty, centred text strip. Callers store the address of the returned text in
// WorkshopWindowUI, so that its words can be filled in later.
Text& Line(SceneObject& parent, const std::string& name, float top, float height,
           float size = kit::kSmallSize, Color color = kit::color::kCream, bool bold = false) {
  return kit::MakeText(parent, name, kit::Place::TopStrip(height, top), "", size, color, TextAlign::Center,
                       bold);
}

// Returns the label together with the button, so a caller can keep both, as BuildMainWindow does
// for the rebuild button.
kit::IconButton WideButton(SceneObject& parent, const std::string& name, const kit::Place& place,
                           const std::string& label, Color face, Color labelColor = kit::color::kInk) {
  kit::ButtonStyle style;
  style.face = face;
  style.label = label;
  style.labelColor = labelColor;
  style.labelSize = kit::kBodySize;
  return kit::MakeButton(parent, name, place, style);
}

// Builds one perk card and fills slot index of ui.perks with pointers to its parts. The index must
// be valid in both ui.perks and kPerkLooks; it is not checked here. The row has no separate price
// text: the buy button's label serves as one.
void BuildPerkRow(SceneObject& list, size_t index, float top, WorkshopWindowUI& ui) {
  WorkshopWindowUI::PerkRow& row = ui.perks[index];
  const PerkLook& look = kPerkLooks[index];
  row.id = std::string(look.id);
  SceneObject& card = kit::MakePanel(list, std::string("Perk") + std::to_string(index),
                                     kit::Place::TopStrip(kPerkHeight, top), kit::color::kTeal)
                          .Owner();
  // Replaces the numbered name given at creation, so the card is found under its perk id and its
  // path does not depend on the order of the table.
  card.SetName(std::string(look.id));
  card.AddComponent<ScalePop>();
  row.row = &card;
  // 164 - 36 gives a 128-unit square, and half of that, 64, rounds it into a circle.
  const float well = kPerkHeight - 36.0f;
  Image& hole =
      kit::MakePanel(card, "IconWell", kit::Place::At(Vec2(0.0f, 0.5f), Vec2(well), Vec2(16.0f, 0.0f)),
                     kit::color::kTealDark, well * 0.5f);
  kit::MakeIcon(hole.Owner(), "Icon", kit::Place::Fill(14.0f), look.icon);
  // Keeps the texts clear of the buy button: its 232 units, the 16 between it and the card's edge,
  // and 18 to spare make 266.
  const float right = kBuyWidth + 34.0f;
  // The name spans 12 to 64 units from the card's top (164 - 100 = 64), exactly where the effect
  // text begins, so the two margins must change together.
  row.name =
      &kit::MakeText(card, "Name", kit::Place::Margins(well + 36.0f, 12.0f, right, kPerkHeight - 64.0f), "",
                     kit::kBodySize - 4.0f, kit::color::kCream, TextAlign::Left, true);
  row.effect = &kit::MakeText(card, "Effect", kit::Place::Margins(well + 36.0f, 64.0f, right, 10.0f), "",
                              kit::kSmallSize - 4.0f, kit::color::kCreamMuted, TextAlign::Left, false);
  kit::ButtonStyle style;
  style.face = kit::color::kGreen;
  style.label = " ";
  style.labelColor = kit::color::kInk;
  style.labelSize = kit::kSmallSize - 2.0f;
  const kit::IconButton buy = kit::MakeButton(
      card, "Buy", kit::Place::At(Vec2(1.0f, 0.5f), Vec2(kBuyWidth, kButtonHeight), Vec2(-16.0f, 0.0f)),
      style);
  // The listener outlives this call, so it holds a copied pointer to the component in the scene;
  // index is copied for the same reason.
  WorkshopWindowUI* answer = &ui;
  buy.object->AddComponent<RefusedTap>().OnRefused.AddListener(
      [answer, index] { answer->OnRefusedPerk(index); });
  row.buy = buy.button;
  row.price = buy.label;
}

// Sets ui, an output parameter, to the component it creates. That component must come before the
// texts, the button and the perk rows, because their pointers are stored in it.
void BuildMainWindow(BuildContext& ctx, Button* openButton, WorkshopWindowUI*& ui) {
  // Where the perks heading starts: 190 + 16 + 240 + 16 + 136 + 32 = 630. This repeats the steps
  // top takes below, so a line added there must be counted here too, or the rebuild button would
  // run into the heading.
  const float perksTop = kSummaryHeight + kGap + 5 * kLine + kGap + kButtonHeight + 2 * kGap;
  // 630 + 56 + 4 * 176 + 64 = 1454. The rows end at 1390, which leaves the last 64 units for the
  // message strip at the bottom.
  const float bodyHeight = perksTop + kHeadingHeight + 4 * (kPerkHeight + 12.0f) + kMessageHeight;
  const kit::WindowFrame frame = kit::MakeWindow(
      ctx, "Workshop", "Workshop 1", Vec2(kPanelWidth, 160.0f + bodyHeight + kit::kMargin), openButton);
  ui = &frame.root->AddComponent<WorkshopWindowUI>();
  ui->Window = frame.window;
  ui->title = frame.title;
  SceneObject& body = *frame.body;

  SceneObject& summary =
      kit::MakePanel(body, "Summary", kit::Place::TopStrip(kSummaryHeight), kit::color::kTeal).Owner();
  Image& hole = kit::MakePanel(
      summary, "IconWell", kit::Place::At(Vec2(0.0f, 0.5f), Vec2(kSummaryHeight - 30.0f), Vec2(16.0f, 0.0f)),
      kit::color::kTealDark, (kSummaryHeight - 30.0f) * 0.5f);
  kit::MakeIcon(hole.Owner(), "Icon", kit::Place::Fill(16.0f), "blueprint");
  ui->blueprints =
      &kit::MakeText(summary, "Blueprints", kit::Place::Margins(kSummaryHeight, 24.0f, 24.0f, 96.0f), "",
                     kit::kBodySize, kit::color::kCream, TextAlign::Left, true);
  ui->bonus = &kit::MakeText(summary, "Bonus", kit::Place::Margins(kSummaryHeight, 100.0f, 24.0f, 24.0f), "",
                             kit::kSmallSize, kit::color::kCoin, TextAlign::Left, false);

  float top = kSummaryHeight + kGap;
  ui->worth = &Line(body, "Worth", top, kLine, kit::kSmallSize, kit::color::kCream, true);
  top += kLine;
  ui->gain = &Line(body, "Gain", top, kLine, kit::kSmallSize - 2.0f, kit::color::kCoin);
  top += kLine;
  ui->next = &Line(body, "Next", top, kLine, kit::kSmallSize - 2.0f, kit::color::kCoin);
  top += kLine;
  ui->kept = &Line(body, "Kept", top, kLine, kit::kSmallSize - 2.0f, kit::color::kCreamMuted);
  top += kLine;
  ui->lost = &Line(body, "Lost", top, kLine, kit::kSmallSize - 2.0f, kit::color::kCreamMuted);
  top += kLine + kGap;
  // top is now 206 + 5 * 48 + 16 = 462, so the button ends at 598, two gaps above the heading at
  // 630.
  const kit::IconButton rebuild =
      WideButton(body, "Rebuild", kit::Place::TopStrip(kButtonHeight, top, 120.0f), "Open workshop 2",
                 kit::color::kAmber);
  // ui is a reference to the caller's pointer, and this capture copies the pointer's present
  // value. It therefore has to follow the assignment above, and it stays valid after the caller's
  // local variable is gone.
  rebuild.object->AddComponent<RefusedTap>().OnRefused.AddListener([ui] { ui->OnRefusedRebuild(); });
  ui->rebuild = rebuild.button;
  ui->rebuildLabel = rebuild.label;

  SceneObject& heading = kit::MakeUi(body, "PerksHeading", kit::Place::TopStrip(kHeadingHeight, perksTop));
  kit::MakeText(heading, "Text", kit::Place::Margins(12.0f, 0.0f, 12.0f, 0.0f),
                "Perks, bought with blueprints", kit::kSmallSize, kit::color::kCreamMuted, TextAlign::Left,
                true);
  SceneObject& perks =
      kit::MakeUi(body, "Perks", kit::Place::TopStrip(4 * (kPerkHeight + 12.0f), perksTop + kHeadingHeight));
  // Rows start at 0, 176, 352 and 528 inside the perks strip, each followed by 12 free units.
  for (size_t i = 0; i < WorkshopWindowUI::kPerkRows; ++i)
    BuildPerkRow(perks, i, static_cast<float>(i) * (kPerkHeight + 12.0f), *ui);
  ui->message = &kit::MakeText(body, "Message", kit::Place::BottomStrip(kMessageHeight), "", kit::kSmallSize,
                               kit::color::kCoin, TextAlign::Center, false);
}

// Adds no component of its own: its texts and buttons go into the one BuildMainWindow made, which
// must therefore run first.
void BuildConfirmWindow(BuildContext& ctx, WorkshopWindowUI& ui) {
  constexpr float linesHeight = 9 * kLine;
  const kit::WindowFrame frame =
      kit::MakeWindow(ctx, "CloseWorkshop", "A new workshop?",
                      Vec2(kPanelWidth, 160.0f + linesHeight + kGap + kButtonHeight + kit::kMargin));
  ui.ConfirmWindow = frame.window;
  SceneObject& body = *frame.body;
  ui.confirmLines = &kit::MakeText(body, "Lines", kit::Place::TopStrip(linesHeight), "",
                                   kit::kSmallSize + 2.0f, kit::color::kCream, TextAlign::Center, false);
  SceneObject& buttons = kit::MakeUi(body, "Buttons", kit::Place::BottomStrip(kButtonHeight));
  // Each button takes one half of the strip through its anchors. The negative size makes it 16
  // units narrower than that half, and with a centred pivot the shift of 8 puts all of that space
  // on the inner side, 32 units between the two buttons.
  kit::Place half;
  half.anchorMin = Vec2(0.0f, 0.0f);
  half.anchorMax = Vec2(0.5f, 1.0f);
  half.size = Vec2(-kGap, 0.0f);
  half.position = Vec2(-kGap * 0.5f, 0.0f);
  ui.keep = WideButton(buttons, "Keep", half, "Keep it", kit::color::kTealDark, kit::color::kCream).button;
  // Only the horizontal values are mirrored for the right half; the vertical anchors and the size
  // carry over from the left one.
  half.anchorMin.x = 0.5f;
  half.anchorMax.x = 1.0f;
  half.position.x = kGap * 0.5f;
  ui.confirm =
      WideButton(buttons, "Confirm", half, "Close and open", kit::color::kRed, kit::color::kCream).button;
}

// Measured from the top, the glow takes 340 units, the count runs from 360 to 450 and the lines
// from 460 to 556. In a body of 760 the button starts at 624, so longer text has 68 units to grow
// into.
void BuildOpeningWindow(BuildContext& ctx, WorkshopWindowUI& ui) {
  const kit::WindowFrame frame = kit::MakeWindow(ctx, "NewWorkshop", "A new workshop",
                                                 Vec2(kPanelWidth, 160.0f + 760.0f + kit::kMargin));
  ui.OpeningWindow = frame.window;
  ui.openingTitle = frame.title;
  SceneObject& body = *frame.body;
  Image& glow = kit::MakePanel(body, "Glow", kit::Place::At(Vec2(0.5f, 0.0f), Vec2(340.0f), Vec2(0, 0)),
                               Rgba(90, 160, 255, 90), 170.0f);
  Image& hole = kit::MakePanel(glow.Owner(), "IconWell", kit::Place::Centered(Vec2(290.0f)),
                               kit::color::kTealDark, 145.0f);
  kit::MakeIcon(hole.Owner(), "Icon", kit::Place::Fill(26.0f), "blueprint");
  // The sparks and the pop sit on the glow's own object, and the icon well is built under it, so
  // the whole emblem is animated as one.
  Burst& sparks = glow.Owner().AddComponent<Burst>();
  sparks.color = Rgba(140, 200, 255);
  sparks.sparks = 20;
  sparks.reach = 280.0f;
  sparks.seconds = 1.2f;
  ui.openingSparks = &sparks;
  ui.openingPop = &glow.Owner().AddComponent<ScalePop>();
  ui.openingCount = &Line(body, "Count", 360.0f, 90.0f, kit::kTitleSize, kit::color::kCoin, true);
  ui.openingLines = &Line(body, "Lines", 460.0f, 2 * kLine, kit::kSmallSize + 2.0f, kit::color::kCream);
  ui.openingClose = WideButton(body, "Start", kit::Place::BottomStrip(kButtonHeight, 0.0f, 120.0f),
                               "Start printing", kit::color::kGreen)
                        .button;
}

// Reports the long game for the session's state dump. It reads the manager through its Instance
// rather than the scene argument, and gives JSON null when there is no manager.
nlohmann::json WorkshopState(const Scene&) {
  const WorkshopManager* workshop = WorkshopManager::Instance;
  if (!workshop) return nullptr;
  // The local variable shares its name with the namespace, but a name before :: is never looked up
  // as a variable, so workshop::State is still the type.
  const workshop::State& state = workshop->State();
  // Starts as an object so that rules without perks give {} rather than null.
  nlohmann::json perks = nlohmann::json::object();
  for (const workshop::Perk& perk : workshop->rules.perks) perks[perk.id] = workshop->PerkLevel(perk.id);
  std::string why;
  // Asked before the result is put together, because the call also fills why, which is reported
  // only when the answer is no.
  const bool can = workshop->CanRebuild(&why);
  // The income bonus and the price scale follow from state.blueprints, not from Unspent(). The
  // optional texts wrap both branches in json, since nullptr and a string share no common type.
  return {
      {"workshop", state.workshop},
      {"rebuilds", workshop->Rebuilds()},
      {"blueprints", state.blueprints},
      {"unspent", workshop->Unspent()},
      {"perks", perks},
      {"incomeBonus", workshop::IncomeBonus(workshop->rules, state.blueprints)},
      {"priceScale", workshop::PriceScale(workshop->rules, state.blueprints)},
      {"worth", workshop->Worth()},
      {"blueprintsNow", workshop->BlueprintsNow()},
      {"nextNeeds", workshop->WorthForNext()},
      {"canRebuild", can},
      {"refusal", can ? nlohmann::json(nullptr) : nlohmann::json(why)},
      {"lastGain", state.lastGain},
      {"welcomePending", state.welcomePending},
      {"message", workshop->message.empty() ? nlohmann::json(nullptr) : nlohmann::json(workshop->message)}};
}

}  // namespace

void BuildWorkshopManager(BuildContext& ctx) {
  // A reference into the map: a missing entry is created as null, and the assignment below stores
  // the new parent there, so later builders share it instead of making a second one.
  SceneObject*& managers = ctx.named["Managers"];
  if (!managers) managers = &ctx.scene.CreateObject("Managers");
  WorkshopManager& manager =
      ctx.scene.CreateObject("WorkshopManager", managers).AddComponent<WorkshopManager>();
  // The rules are set during the build, so they are in place before the manager's start hook runs.
  manager.rules = ReadWorkshopRules(ctx.config);
  ctx.AddState("workshop", WorkshopState);
}

// Runs after BuildWorkshopManager, whose object it looks up by path; renaming that object or its
// parent would leave ShowOpening unset without an error.
void BuildWorkshop(BuildContext& ctx) {
  // Without these interface parts nothing is built here, while the manager, made separately, still
  // exists.
  if (!ctx.canvas || !ctx.windows || !ctx.bottomBar) return;
  const kit::IconButton open = kit::AddBarButton(ctx, "WorkshopButton", "blueprint", "Workshop");
  const kit::Badge badge = kit::MakeBadge(*open.object);
  // Null only until BuildMainWindow sets it; the two calls after that one dereference it.
  WorkshopWindowUI* ui = nullptr;
  BuildMainWindow(ctx, open.button, ui);
  BuildConfirmWindow(ctx, *ui);
  BuildOpeningWindow(ctx, *ui);
  ui->barButton = open.object;
  ui->badge = badge.object;
  ui->badgeCount = badge.count;
  // The manager starts before this window does (it is built early): what it shows at its
  // start is wired here, at the build.
  if (SceneObject* managerObject = ctx.scene.Find("Managers/WorkshopManager"))
    if (auto* manager = managerObject->GetComponent<WorkshopManager>())
      manager->ShowOpening = [ui] { ui->ShowOpening(); };
  // Tied to the window's open event, so PlayOpening follows the opening itself rather than the
  // call that asked for it. OpeningWindow is set by BuildOpeningWindow, so this cannot move above
  // that call.
  ui->OpeningWindow->OnWindowOpenEvent.AddListener([ui] { ui->PlayOpening(); });
  // A new game's bar stays as it was until the workshop is worth its first blueprint.
  open.object->SetActive(false);
  // Switched off separately, so that showing the button later does not bring the badge with it.
  badge.object->SetActive(false);
}

}  // namespace sh
