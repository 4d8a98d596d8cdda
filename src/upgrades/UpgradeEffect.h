#pragma once
#include <string>
#include <string_view>

namespace sh {

class GameManager;

// What an upgrade does at two of its levels, in the player's words: "Print time 8.0 s → 6.9 s".
// Every figure comes from the rule the game itself applies at that level, so the line can
// never promise what a purchase does not give. With equal levels only the one value ("Printers 20");
// empty for a name the game does not know.
std::string UpgradeEffectText(const GameManager& game, std::string_view upgradeName, int levelNow,
                              int levelAfter);

}  // namespace sh
