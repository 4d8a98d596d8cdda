/*
 * Types a quest as a 32-bit value; Object is QuestObject's default.
 */
#pragma once
#include <cstdint>

namespace sh {

enum class EQuestType : int32_t { Object = 0 };

}  // namespace sh
