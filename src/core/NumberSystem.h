#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace sh {

// How large numbers are written for the player: the game's suffixes ("1.23M") or
// scientific notation ("1.23e6"), a choice of the settings window.
enum class NumberNotation { Suffixes, Scientific };

// The facade through which screens format money, prices and rewards.
class NumberSystem : public Component {
 public:
  // The money text: two decimals and a suffix from 1000 upward (or, in scientific notation,
  // two decimals and a power of ten from 1000 upward); plain below.
  static std::string OutputTwoNumbers(double number);
  // The short form ("1.5K", or "1.50e3" in scientific notation).
  static std::string Output(double number);

  // Every text formatted after the call uses `notation`; the game starts with suffixes.
  static void SetNotation(NumberNotation notation);
  static NumberNotation Notation();
  // "1.23e15": two decimals of the mantissa and the power of ten, for |number| >= 1000;
  // null when the suffix form stands (smaller numbers, NaN, infinities).
  static std::string Scientific(double number);
};

}  // namespace sh
