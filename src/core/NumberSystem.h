#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace sh {

// The facade through which screens format money, prices and rewards.
class NumberSystem : public Component {
 public:
  // The money text: two decimals and a suffix from 1000 upward.
  static std::string OutputTwoNumbers(double number);
  // The short form ("1.5K").
  static std::string Output(double number);
};

}  // namespace sh
