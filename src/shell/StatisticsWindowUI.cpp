/*
 * Copies the counted statistics into the window's texts, reading StatisticsManager::Instance and
 * never changing it. Start, the window's open event and the timer in Update all lead to the same
 * Refresh, which rewrites the texts and restarts the timer. Amounts and counts are formatted by
 * NumberSystem, while the play time and the launch day have helpers of their own here.
 */
#include "shell/StatisticsWindowUI.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/NumberSystem.h"
#include "platform/engine/Scene.h"
#include "platform/services/DateTime.h"
#include "platform/ui/Widgets.h"
#include "shell/StatisticsManager.h"
#include "shell/WindowObject.h"

namespace sh {
namespace {

constexpr float kRefreshSeconds = 0.5f;

void Put(Text* text, const std::string& value) {
  // A text that is not wired up is skipped, so a layout may leave out fields.
  if (text) text->text = value;
}

// The day of the first launch in the player's culture: the culture's date-and-time text up to
// the time.
std::string FirstLaunchText(DateTime first) {
  const std::string text = DateTimeText::FormatInCulture(first);
  const size_t space = text.find(' ');
  return space == std::string::npos ? text : text.substr(0, space);
}

std::string Count(int64_t n) { return NumberSystem::OutputTwoNumbers(static_cast<double>(n)); }

}  // namespace

std::string StatisticsWindowUI::PlayTime(double seconds) {
  // NaN, infinite and negative times count as zero and read "0m 00s". 273900 seconds give 3 days,
  // 76 % 24 = 4 hours and 4565 % 60 = 5 minutes, so "3d 4h 05m".
  const int64_t total = std::isfinite(seconds) && seconds > 0 ? static_cast<int64_t>(seconds) : 0;
  const int64_t days = total / 86400, hours = total / 3600 % 24, minutes = total / 60 % 60, secs = total % 60;
  char text[64];
  if (days > 0)
    std::snprintf(text, sizeof text, "%lldd %lldh %02lldm", static_cast<long long>(days),
                  static_cast<long long>(hours), static_cast<long long>(minutes));
  else if (hours > 0)
    std::snprintf(text, sizeof text, "%lldh %02lldm", static_cast<long long>(hours),
                  static_cast<long long>(minutes));
  else
    std::snprintf(text, sizeof text, "%lldm %02llds", static_cast<long long>(minutes),
                  static_cast<long long>(secs));
  return text;
}

void StatisticsWindowUI::Start() {
  if (Window) Window->OnWindowOpenEvent.AddListener([this] { Refresh(); });
  Refresh();
}

void StatisticsWindowUI::Update() {
  // The timer stands still while the card is hidden; opening the window refreshes through its
  // event instead.
  if (!Panel || !Panel->ActiveSelf()) return;
  sinceRefresh += GetScene().DeltaTime();
  if (sinceRefresh < kRefreshSeconds) return;
  Refresh();
}

void StatisticsWindowUI::Refresh() {
  sinceRefresh = 0.0f;
  const StatisticsManager* stats = StatisticsManager::Instance;
  // Without a manager the texts keep what they last showed.
  if (!stats) return;
  const StatisticsManager::Totals& t = stats->GetTotals();
  Put(income, "$" + NumberSystem::OutputTwoNumbers(stats->IncomePerSecond()) + "/s");
  Put(moneyEarned, "$" + NumberSystem::OutputTwoNumbers(t.moneyEarned));
  Put(sales, Count(t.sales));
  Put(biggestSale, "$" + NumberSystem::OutputTwoNumbers(t.biggestSale));
  Put(merges, Count(t.merges));
  Put(levelUps, Count(t.levelUps));
  Put(timePlayed, PlayTime(t.secondsPlayed));
  const std::optional<DateTime> first = ParseIsoDateTime(t.firstLaunch);
  Put(firstLaunch, first ? FirstLaunchText(*first) : "-");
  for (const auto& [kind, text] : printed) {
    // A kind with no entry in the map shows a zero count.
    const auto found = t.printed.find(kind);
    Put(text, Count(found == t.printed.end() ? 0 : found->second));
  }
}

}  // namespace sh
