#include "core/NumberSystem.h"

#include <cmath>

#include "core/NiceCurrencyFormat.h"

namespace sh {
namespace {

// One setting for the whole game, as the culture is: every counter and price follows it.
NumberNotation gNotation = NumberNotation::Suffixes;

}  // namespace

std::string NumberSystem::Scientific(double number) {
  if (!std::isfinite(number)) return "";
  // The threshold is tested on the amount as it is shown, to the cent, as the suffix form
  // does: 999.995 is 1000.00, so it reads 1.00e3, never the suffix form's 1.00K.
  const double shown = DecimalText::RoundHalfEven(number, 2);
  if (!std::isfinite(shown) || std::abs(shown) < 1000.0) return "";
  int exponent = static_cast<int>(std::floor(std::log10(std::abs(shown))));
  double mantissa = DecimalText::RoundHalfEven(shown / std::pow(10.0, exponent), 2);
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
