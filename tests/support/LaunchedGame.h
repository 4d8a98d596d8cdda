#pragma once
// Shared by the tests that start the real game on a data folder of their own.
#include <string>

#include "persistence/GameValues.h"

namespace sh::test {

// True in the sanitizer build (GCC or Clang). Its runtime must be the first library loaded,
// so no LD_PRELOAD library (the fail shim, libfiu) can run with it, and its quarantine grows
// the resident memory by itself.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// The save record of a new workshop with four printers at the top speeds: a sale every second
// or so of game time once the first prints are done, so a short run sells and saves often.
inline std::string FastWorkshopRecord(double coins) {
  GameValues values;
  values.upgradesLevels = {"Printing Speed:30", "Filament Type:0",      "Filament Length:20",
                           "Profit:5",          "Number Of Printers:4", "Speed Of Sale:15"};
  values.currentCoins = coins;
  return values.ToJson().dump();
}

}  // namespace sh::test
