/*
 * Fills the workshop, confirmation and opening windows from the manager's state and rules, and
 * sends button taps back to the manager. A change there raises an event that redraws the bar
 * button, and the main window too if it is open. A rebuild takes two taps: the first swaps the
 * main window for the confirmation, the second asks the manager to do it. The opening is also in
 * two steps: one call sets the texts and the ends of the count, a later one starts the clock that
 * the frame update advances. Widgets and managers may be null, and the code then skips them.
 */
#include "workshop/WorkshopWindowUI.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/EconomyManager.h"
#include "core/LevelManager.h"
#include "core/NumberSystem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "shell/AudioManager.h"
#include "shell/Burst.h"
#include "shell/NoticeUI.h"
#include "shell/ScalePop.h"
#include "shell/Toast.h"
#include "shell/WindowObject.h"
#include "shell/WindowsManager.h"
#include "workshop/WorkshopManager.h"

namespace sh {
namespace {

using namespace workshop::perk_ids;

std::string Money(double money) { return "$" + NumberSystem::OutputTwoNumbers(money); }

// Just 1 takes the singular: "1 blueprint", but "0 blueprints" and "2 blueprints".
std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Whole hours drop the decimal: 8.0 gives "8 h", 7.5 gives "7.5 h". The small tolerance lets a
// value that is whole but for floating-point error still count as whole.
std::string Hours(double hours) {
  const double whole = std::round(hours);
  if (std::abs(hours - whole) < 1e-9) return std::to_string(static_cast<long>(whole)) + " h";
  char text[16];
  std::snprintf(text, sizeof text, "%.1f h", hours);
  return text;
}

// What Head Start's level lines read as in a row: "5 printers, speed 5, length 6".
std::string OpeningText(const std::vector<std::string>& lines) {
  static const std::map<std::string, std::string, std::less<>> kShort = {
      {"Number Of Printers", "printers"}, {"Printing Speed", "speed"}, {"Filament Length", "length"},
      {"Filament Type", "type"},          {"Speed Of Sale", "sale"},   {"Profit", "profit"}};
  std::string out;
  int shown = 0;
  for (const std::string& line : lines) {
    // The counter rises for each line looked at, so one without a colon is skipped yet uses up a
    // place. "Number Of Printers:5" and "Printing Speed:5" give "5 printers, speed 5"; a third
    // line is not reached.
    if (shown++ == 2) break;  // a row holds two of them
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = line.substr(0, colon), level = line.substr(colon + 1);
    const auto found = kShort.find(name);
    // A name not in the table is shown as it stands, so a new kind of line still reads sensibly.
    const std::string what = found == kShort.end() ? name : found->second;
    if (!out.empty()) out += ", ";
    out += what == "printers" ? level + " printers" : what + " " + level;
  }
  return out;
}

// Null until a manager exists; callers must test it before use.
const workshop::Rules* Rules() {
  return WorkshopManager::Instance ? &WorkshopManager::Instance->rules : nullptr;
}

void Bind(Button* button, std::function<void()> action) {
  if (button) button->onClick.AddListener(std::move(action));
}

// Writes just on a difference, so refreshing often does not touch labels whose text is already
// right.
void SetText(Text* text, const std::string& value) {
  if (text && text->text != value) text->text = value;
}

}  // namespace

// Two decimals below 1000, so 1.5 reads "×1.50" and a price factor of 0.85 reads "×0.85"; from
// 1000 up the game's short number form takes over.
std::string WorkshopWindowUI::Times(double factor) {
  if (factor < 1000) {
    char text[32];
    std::snprintf(text, sizeof text, "×%.2f", factor);
    return text;
  }
  return "×" + NumberSystem::OutputTwoNumbers(factor);
}

// Builds the sentence from the rules' own numbers, so a change of balance changes the text with
// it. Level 0, an unknown id, an empty list or absent rules all give an empty string.
std::string WorkshopWindowUI::Effect(std::string_view id, int level) {
  const workshop::Rules* rules = Rules();
  if (!rules || level <= 0) return "";
  // Levels count from 1 and the list from 0. A level past the end takes the last entry: level 5 in
  // a list of 3 reads index 2. The list must not be empty and the level must be at least 1, which
  // the checks around each call ensure.
  const auto at = [level](const auto& list) {
    return list[static_cast<size_t>(std::min<size_t>(level, list.size()) - 1)];
  };
  if (id == kNightShift && !rules->nightShift.empty()) {
    const workshop::NightShiftLevel& l = at(rules->nightShift);
    // The share is a fraction: 0.25 with 8 hours reads "time away pays 25%, 8 h". Rounding keeps a
    // product just under a whole percent from losing one.
    return "time away pays " + std::to_string(std::lround(l.share * 100)) + "%, " + Hours(l.hours);
  }
  if (id == kGoldenHours && !rules->goldenHours.empty())
    return "a golden prize every " + Hours(at(rules->goldenHours));
  if (id == kGoldenTwins && !rules->goldenTwins.empty())
    return Plural(at(rules->goldenTwins), "object", "objects") + " in a golden prize";
  if (id == kHeadStart && !rules->headStart.empty()) return "opens at " + OpeningText(at(rules->headStart));
  return "";
}

// With a maximum of 3, level 0 shows just "Next", levels 1 and 2 show both lines, and level 3
// shows just "Now", as there is no further level to describe.
std::string WorkshopWindowUI::EffectLine(std::string_view id, int level, int maxLevel) {
  if (level >= maxLevel) return "Now: " + Effect(id, level);
  if (level <= 0) return "Next: " + Effect(id, 1);
  return "Now: " + Effect(id, level) + "\nNext: " + Effect(id, level + 1);
}

void WorkshopWindowUI::Start() {
  // The check is made at the tap, so it does not depend on how fresh the button's look is.
  Bind(rebuild, [this] {
    if (!WorkshopManager::Instance || !WorkshopManager::Instance->CanRebuild()) return OnRefusedRebuild();
    // The second step: a window of its own, whose button lies elsewhere than this one.
    if (WindowsManager::Instance) WindowsManager::Instance->OnWindowClose();
    // The texts are filled before the window opens, so it never shows figures from an earlier
    // visit.
    RefreshConfirm();
    if (ConfirmWindow) ConfirmWindow->OnWindowOpen();
  });
  Bind(keep, [] {
    if (WindowsManager::Instance) WindowsManager::Instance->OnWindowClose();
  });
  Bind(confirm, [] {
    WorkshopManager* workshop = WorkshopManager::Instance;
    if (!workshop) return;
    // The manager has the last word: things may have changed since the confirmation opened. On
    // refusal its message is passed on as a notice and the window closes with nothing rebuilt.
    if (!workshop->Rebuild()) {
      NoticeUI::Tell(workshop->message);
      if (WindowsManager::Instance) WindowsManager::Instance->OnWindowClose();
      return;
    }
    if (AudioManager::Instance) AudioManager::Instance->PlayOnUpgradeEffect();
  });
  Bind(openingClose, [] {
    if (WindowsManager::Instance) WindowsManager::Instance->OnWindowClose();
  });
  // The lambda holds a reference to the array element, not a copy, so it reads the row's id and
  // widgets as they are at the tap. The array is a member of fixed size, so its elements do not
  // move while this component lives.
  for (PerkRow& row : perks)
    Bind(row.buy, [&row] {
      WorkshopManager* workshop = WorkshopManager::Instance;
      if (!workshop) return;
      if (workshop->BuyPerk(row.id)) {
        if (AudioManager::Instance) AudioManager::Instance->PlayOnUpgradeEffect();
        if (auto* pop = row.row ? row.row->GetComponent<ScalePop>() : nullptr) pop->Play();
      } else if (AudioManager::Instance) {
        AudioManager::Instance->PlayOnRefusalEffect();
      }
    });
  if (Window) Window->OnWindowOpenEvent.AddListener([this] { Refresh(); });
  if (WorkshopManager* workshop = WorkshopManager::Instance) {
    // The bar follows every change, but the window's texts are redone just while its panel is
    // active. A closed window catches up through the open event above.
    workshop->OnChanged.AddListener([this] {
      RefreshBar();
      if (Window && Window->Owner().Find("Panel") && Window->Owner().Find("Panel")->ActiveSelf()) Refresh();
    });
  }
  // Neither event need have fired yet, so the first values are drawn here.
  RefreshBar();
  Refresh();
}

// Moves the blueprint count along, fast at first and slowing to its end. From 4 to 12, halfway
// through the time, t is 0.5, the eased part 1 - 0.5 * 0.5 = 0.75, and the label reads 10. Capping
// t at 1 makes the last frame land exactly on the target, after which -1 stops the work.
void WorkshopWindowUI::Update() {
  if (counting_ < 0) return;
  counting_ += GetScene().DeltaTime();
  const double t = std::min(counting_ / kCountSeconds, 1.0);
  const double shown = std::round(countFrom_ + (countTo_ - countFrom_) * (1 - (1 - t) * (1 - t)));
  SetText(openingCount, Plural(static_cast<int>(shown), "blueprint", "blueprints"));
  if (t >= 1.0) counting_ = -1;
}

// The button shows after a rebuild, while blueprints are owned, or when closing now would give
// some. The badge follows the last of these alone, so it can vanish while the button stays.
// `SetActive` is called just when the state differs.
void WorkshopWindowUI::RefreshBar() {
  const WorkshopManager* workshop = WorkshopManager::Instance;
  if (!workshop) return;
  const int now = workshop->BlueprintsNow();
  const bool shown = workshop->Rebuilds() > 0 || workshop->State().blueprints > 0 || now > 0;
  if (barButton && barButton->ActiveSelf() != shown) barButton->SetActive(shown);
  if (badge && badge->ActiveSelf() != (now > 0)) badge->SetActive(now > 0);
  if (badgeCount) SetText(badgeCount, std::to_string(now));
}

// Redraws every text from the manager in one pass and keeps nothing between calls, so it can be
// called at any time after the widgets are set.
void WorkshopWindowUI::Refresh() {
  const WorkshopManager* workshop = WorkshopManager::Instance;
  if (!workshop) return;
  const workshop::State& state = workshop->State();
  const workshop::Rules& rules = workshop->rules;
  SetText(title, "Workshop " + std::to_string(state.workshop));
  SetText(blueprints, Plural(state.blueprints, "blueprint", "blueprints") + ", " +
                          std::to_string(workshop->Unspent()) + " to spend");
  SetText(bonus, "Sales " + Times(workshop::IncomeBonus(rules, state.blueprints)) + ", upgrades cost " +
                     Times(workshop::PriceScale(rules, state.blueprints)));
  SetText(worth, "This workshop is worth " + Money(workshop->Worth()));
  const int now = workshop->BlueprintsNow();
  std::string why;
  const bool can = workshop->CanRebuild(&why);
  SetText(gain, now > 0 ? "Closing it now draws up " + Plural(now, "blueprint", "blueprints")
                        : "Closing it now draws up no blueprint");
  SetText(next, "The next blueprint needs a workshop worth " + Money(workshop->WorthForNext()));
  SetText(kept, "Kept: gems, the merge board, blueprints and perks");
  SetText(lost, "Lost: money, upgrades and the player level");
  if (rebuild) rebuild->interactable = can;
  SetText(rebuildLabel, "Open workshop " + std::to_string(state.workshop + 1));
  SetText(message, workshop->message);
  for (PerkRow& row : perks) {
    const workshop::Perk* perk = rules.FindPerk(row.id);
    // A row whose id the rules do not know is hidden, and shown again if a later refresh finds it.
    if (row.row) row.row->SetActive(perk != nullptr);
    if (!perk) continue;
    const int level = workshop->PerkLevel(row.id);
    SetText(row.name, perk->name + "  " + std::to_string(level) + "/" + std::to_string(perk->MaxLevel()));
    SetText(row.effect, EffectLine(row.id, level, perk->MaxLevel()));
    const int cost = workshop->NextPerkCost(row.id);
    SetText(row.price, cost == 0 ? "Max" : Plural(cost, "blueprint", "blueprints"));
    // A cost of 0 stands for the highest level. It needs its own test, since having 0 or more to
    // spend would otherwise leave the button live on a finished perk.
    if (row.buy) row.buy->interactable = cost > 0 && workshop->Unspent() >= cost;
  }
}

// Works out the result ahead of the rebuild without changing anything. With 4 blueprints and 3 to
// gain, the text says "+3 blueprints: 7 in all." and takes the new sales and price factors from 7,
// the "now" factor from 4.
void WorkshopWindowUI::RefreshConfirm() {
  const WorkshopManager* workshop = WorkshopManager::Instance;
  if (!workshop || !confirmLines) return;
  const workshop::State& state = workshop->State();
  const workshop::Rules& rules = workshop->rules;
  const int gained = workshop->BlueprintsNow();
  const int after = state.blueprints + gained;
  // Without their managers, level and money fall back to 1 and 0.
  const int level = LevelManager::Instance ? LevelManager::Instance->CurrentLevel : 1;
  const double money = EconomyManager::Instance ? EconomyManager::Instance->currentMoney : 0.0;
  SetText(confirmLines, "Workshop " + std::to_string(state.workshop) + " closes and workshop " +
                            std::to_string(state.workshop + 1) + " opens.\n" + "+" +
                            Plural(gained, "blueprint", "blueprints") + ": " + std::to_string(after) +
                            " in all.\n" + "Sales " + Times(workshop::IncomeBonus(rules, after)) + " (now " +
                            Times(workshop::IncomeBonus(rules, state.blueprints)) + "),\nupgrades cost " +
                            Times(workshop::PriceScale(rules, after)) + ".\n\n" +
                            "Kept: gems, the merge board, blueprints, perks.\n" + "Lost: " + Money(money) +
                            ", every upgrade, level " + std::to_string(level) + ".");
}

void WorkshopWindowUI::OnRefusedRebuild() {
  std::string why;
  if (WorkshopManager::Instance && !WorkshopManager::Instance->CanRebuild(&why)) {
    // Matches the start of the manager's reason and swaps in this window's wording, so the sum is
    // written as `Money` writes it elsewhere. Other reasons pass through unchanged, so a new
    // wording in the manager must keep this opening for the swap to work.
    if (why.rfind("The next blueprint", 0) == 0)
      why = "The next blueprint needs a workshop worth " + Money(WorkshopManager::Instance->WorthForNext());
    if (auto* toast = GetScene().FindObjectOfType<Toast>()) toast->Show(why);
  }
  if (AudioManager::Instance) AudioManager::Instance->PlayOnRefusalEffect();
}

// An index past the rows or an id without a perk ends quietly, with neither toast nor sound.
void WorkshopWindowUI::OnRefusedPerk(size_t index) {
  WorkshopManager* workshop = WorkshopManager::Instance;
  if (!workshop || index >= perks.size()) return;
  const workshop::Perk* perk = workshop->rules.FindPerk(perks[index].id);
  if (!perk) return;
  const int cost = workshop->NextPerkCost(perk->id);
  const std::string why = cost == 0 ? perk->name + " is at its highest level"
                                    : perk->name + " needs " + Plural(cost, "blueprint", "blueprints") +
                                          ", " + std::to_string(workshop->Unspent()) + " to spend";
  if (auto* toast = GetScene().FindObjectOfType<Toast>()) toast->Show(why);
  if (AudioManager::Instance) AudioManager::Instance->PlayOnRefusalEffect();
}

void WorkshopWindowUI::ShowOpening() {
  const WorkshopManager* workshop = WorkshopManager::Instance;
  if (!workshop || !OpeningWindow) return;
  const workshop::State& state = workshop->State();
  const workshop::Rules& rules = workshop->rules;
  SetText(openingTitle, "Workshop " + std::to_string(state.workshop) + " opens");
  // Expects the state after the rebuild, where the gain is already in the total: 7 blueprints with
  // a last gain of 3 count from 4 to 7. The label starts at the lower number, so the total is not
  // given away before the count runs.
  countFrom_ = state.blueprints - state.lastGain;
  countTo_ = state.blueprints;
  SetText(openingCount, Plural(static_cast<int>(countFrom_), "blueprint", "blueprints"));
  SetText(openingLines, "+" + Plural(state.lastGain, "blueprint", "blueprints") + " drawn up\nSales " +
                            Times(workshop::IncomeBonus(rules, state.blueprints)) + ", upgrades cost " +
                            Times(workshop::PriceScale(rules, state.blueprints)));
  // The moment plays when the window shows, which may be after a window that came first.
  OpeningWindow->OnWindowOpen();
}

// Setting the clock to 0 is what lets `Update` count. The ends must have been set by `ShowOpening`
// first; calling this again replays the same count from its start.
void WorkshopWindowUI::PlayOpening() {
  counting_ = 0;
  if (openingSparks) openingSparks->Play();
  if (openingPop) openingPop->Play();
  if (AudioManager::Instance) AudioManager::Instance->PlayOnLevelUpEffect();
}

}  // namespace sh
