#include "core/NumberSystem.h"

#include <cmath>

#include "core/NiceCurrencyFormat.h"

namespace sh {
namespace {

// One setting for the whole game, as the culture is: every counter and price follows it.
NumberNotation gNotation = NumberNotation::Suffixes;

}  // namespace

std::string NumberSystem::Scientific(double number) {
  if (!std::isfinite(number) || std::abs(number) < 1000.0) return "";
  int exponent = static_cast<int>(std::floor(std::log10(std::abs(number))));
  double mantissa = DecimalText::RoundHalfEven(number / std::pow(10.0, exponent), 2);
  // 9.996e15 rounds up to a mantissa of 10; that is 1.00e16.
  if (std::abs(mantissa) >= 10.0) {
    mantissa /= 10.0;
    ++exponent;
  }
  return DecimalText::Fixed(mantissa, 2) + "e" + std::to_string(exponent);
}

std::string NumberSystem::OutputTwoNumbers(double number) {
  if (gNotation == NumberNotation::Scientific)
    if (std::string text = Scientific(number); !text.empty()) return text;
  return NiceCurrencyFormat::ConvertToStringTwoNumbers(number, 2);
}

std::string NumberSystem::Output(double number) {
  if (gNotation == NumberNotation::Scientific)
    if (std::string text = Scientific(number); !text.empty()) return text;
  return NiceCurrencyFormat::ConvertToString(number, 2);
}

void NumberSystem::SetNotation(NumberNotation notation) { gNotation = notation; }

NumberNotation NumberSystem::Notation() { return gNotation; }

}  // namespace sh
