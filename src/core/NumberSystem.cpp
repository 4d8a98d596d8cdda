#include "core/NumberSystem.h"

#include "core/NiceCurrencyFormat.h"

namespace sh {

std::string NumberSystem::OutputTwoNumbers(double number) {
  return NiceCurrencyFormat::ConvertToStringTwoNumbers(number, 2);
}

std::string NumberSystem::Output(double number) { return NiceCurrencyFormat::ConvertToString(number, 2); }

}  // namespace sh
