#pragma once
#include <string>

namespace sh {

// The day labels of the cycle; the name of a value is the text on its tile.
enum class DailyRewardDays { Day1 = 0, Day2 = 1, Day3 = 2, Day4 = 3, Day5 = 4, Day6 = 5, Day7 = 6 };

enum class DailyRewardType { Coins = 0, Gems = 1 };

// One day's reward, authored in assets/game.json.
struct DailyRewardObject {
  DailyRewardDays RewardDay = DailyRewardDays::Day1;
  DailyRewardType RewardType = DailyRewardType::Coins;
  int Amount = 0;
};

// "Day1" to "Day7".
std::string DailyRewardDaysName(DailyRewardDays day);

}  // namespace sh
