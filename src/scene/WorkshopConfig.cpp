/*
 * Builds the workshop rules in two passes over the parsed config. The upgrade categories come
 * first: they give each upgrade's new-game level and fill a table of maximum levels. The workshops
 * node follows with its worth, income and pace numbers, then its perks. The order matters, because
 * the opening lines of the head start perk are checked against the finished table. A bad value is
 * reported through the node that holds it.
 */
#include "scene/WorkshopConfig.h"

#include <set>

namespace sh {
namespace {

using namespace workshop::perk_ids;

// "Number Of Printers:5", naming an upgrade of the file at a level within its maximum.
std::string ReadOpeningLine(const ConfigNode& node, const std::map<std::string, int, std::less<>>& maxima) {
  const std::string line = node.String();
  const size_t colon = line.find(':');
  const std::string name = colon == std::string::npos ? line : line.substr(0, colon);
  const auto found = maxima.find(name);
  if (found == maxima.end()) node.Fail("expected \"<upgrade name>:<level>\" naming an upgrade");
  int level = -1;
  try {
    size_t used = 0;
    // Without a colon, npos + 1 wraps to 0, so stoi gets the whole line; for a plain upgrade name
    // it throws and the level ends up refused.
    level = std::stoi(line.substr(colon + 1), &used);
    // Parsing stops at the first character that is no digit: "5x" gives 5 with one of two
    // characters used, and is refused.
    if (used != line.size() - colon - 1) level = -1;
  } catch (const std::exception&) {
    level = -1;
  }
  if (level < 0 || level > found->second) node.Fail("expected a level from 0 to the upgrade's maximum");
  return line;
}

}  // namespace

workshop::Rules ReadWorkshopRules(const GameConfig& config) {
  workshop::Rules rules;
  std::map<std::string, int, std::less<>> maxima;
  for (const ConfigNode& category : config["upgradeCategories"].Items())
    for (const ConfigNode& upgrade : category["upgrades"].Items()) {
      const std::string name = upgrade["name"].String();
      maxima[name] = upgrade["maxLevel"].Int(1, 10000);
      rules.newGameLevels.emplace(name, upgrade["startLevel"].Int(0, maxima[name]));
    }
  const ConfigNode node = config["workshops"];
  rules.firstWorth = node["firstBlueprintWorth"].Number(1, 1e300);
  rules.earlyStep = node["earlyWorthStep"].Number(1.001, 1e6);
  rules.worth = node["blueprintWorth"].Number(1, 1e300);
  rules.worthStep = node["worthStep"].Number(1.001, 1e6);
  rules.incomeStep = node["incomeStep"].Number(1, 1e6);
  rules.paceStep = node["paceStep"].Number(0, 100);
  std::set<std::string> seen;
  for (const ConfigNode& item : node["perks"].Items()) {
    workshop::Perk perk;
    perk.id = item["id"].String();
    perk.name = item["name"].String();
    if (perk.id != kNightShift && perk.id != kHeadStart && perk.id != kGoldenHours && perk.id != kGoldenTwins)
      item["id"].Fail("expected \"nightShift\", \"headStart\", \"goldenHours\" or \"goldenTwins\"");
    // A repeated perk would append its levels to the same table again, so table positions would no
    // longer match the positions in its costs.
    if (!seen.insert(perk.id).second) item["id"].Fail("the perk is listed twice");
    const ConfigNode levels = item["levels"];
    if (levels.Size() == 0 || levels.Size() > 10) levels.Fail("expected 1 to 10 levels");
    for (const ConfigNode& level : levels.Items()) {
      perk.costs.push_back(level["cost"].Int(1, 1'000'000));
      if (perk.id == kNightShift) {
        rules.nightShift.push_back({level["share"].Number(0, 1), level["hours"].Number(0, 168)});
      } else if (perk.id == kHeadStart) {
        std::vector<std::string> lines;
        for (const ConfigNode& line : level["levels"].Items()) lines.push_back(ReadOpeningLine(line, maxima));
        rules.headStart.push_back(std::move(lines));
      } else if (perk.id == kGoldenHours) {
        rules.goldenHours.push_back(level["hours"].Number(0.01, 12));
      } else {
        // The id check above leaves only goldenTwins for this branch.
        rules.goldenTwins.push_back(level["objects"].Int(1, 10));
      }
    }
    rules.perks.push_back(std::move(perk));
  }
  return rules;
}

}  // namespace sh
