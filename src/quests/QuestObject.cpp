/*
 * Parses a quest's requirement text and derives its description and reward from it. Both go
 * through ReadRequirements on every call, so they follow later changes to the text or the
 * catalogue.
 */
#include "quests/QuestObject.h"

#include <string_view>
#include <vector>

#include "core/GameManager.h"

namespace sh {
namespace {

// Returns at least one piece, empty for empty text. The pieces are views into text and must not
// outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// The part after the label: the second colon-separated part of a pair.
std::optional<std::string_view> PairValue(std::string_view pair) {
  // "count:10" gives "10" and "a:b:c" gives "b"; spaces are kept.
  const std::vector<std::string_view> parts = Split(pair, ':');
  if (parts.size() < 2) return std::nullopt;
  return parts[1];
}

}  // namespace

std::optional<QuestObject::Requirements> QuestObject::ReadRequirements() const {
  const std::vector<std::string_view> pairs = Split(QuestRequirements, ',');
  if (pairs.size() < 2) return std::nullopt;
  const auto count = PairValue(pairs[0]);
  const auto name = PairValue(pairs[1]);
  if (!count || !name) return std::nullopt;
  const GameManager* game = GameManager::Instance;
  if (!game || !game->GetAvailableObjectByName(*name)) return std::nullopt;
  // The count is copied as text and never parsed as a number.
  return Requirements{std::string(*count), std::string(*name)};
}

std::string QuestObject::GetQuestDescription() const {
  const auto requirements = ReadRequirements();
  if (!requirements) return kUnreadable;
  return "Print " + requirements->count + " " + requirements->objectName + " objects";
}

double QuestObject::GetQuestReward() const {
  const auto requirements = ReadRequirements();
  if (!requirements) return 0.0;
  // Instance is not null here, because ReadRequirements succeeds only with a GameManager.
  const double price = GameManager::Instance->GetObjectPriceByName(requirements->objectName);
  // The two hundreds cancel out: a price of 2 gives 10.
  return price * 5.0 / 100.0 * 100.0;
}

}  // namespace sh
