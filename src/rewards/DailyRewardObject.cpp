/*
 * Builds a tile label from the zero-based day value, so value 2 gives "Day3".
 */
#include "rewards/DailyRewardObject.h"

namespace sh {

std::string DailyRewardDaysName(DailyRewardDays day) {
  return "Day" + std::to_string(static_cast<int>(day) + 1);
}

}  // namespace sh
