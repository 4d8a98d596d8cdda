#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace sh {

// Shortens money amounts to a mantissa and a suffix (1234567 -> 1.23M). The component holds
// nothing; it exists so the scene can carry it like any other behaviour.
class NiceCurrencyFormat : public Component {
 public:
  struct SuffixPair {
    int DecimalValue = 0;  // the power of ten the suffix stands for
    std::string SuffixName;
  };

  // Two decimals and a suffix from 1000 upward ("1.23M"); below 1000 the plain amount.
  static std::string ConvertToStringTwoNumbers(double valueToConvert, int round);
  // One decimal below a mantissa of 10, none above ("1.5K", "25K").
  static std::string ConvertToString(double valueToConvert, int round);

  // The shared table, 120 pairs in descending order of E (357 down to 0); filled on first use.
  static const std::vector<SuffixPair>& Suffixes();

 private:
  static std::vector<SuffixPair>& Table();
  static void FillTableIfEmpty();
};

// Decimal helpers behind the conversions, shared with callers that need the same rules.
namespace DecimalText {
// Rounds to `digits` decimals (clamped to 0..15), an exact tie going to the even neighbour.
double RoundHalfEven(double value, int digits);
// Fixed-point text with exactly `digits` decimals and the current culture's decimal separator.
// Rounded from the exact binary value, an exact tie away from zero.
std::string Fixed(double value, int digits);
// The shortest text that reads back as the same double, laid out as the default text of a
// double: plain digits for exponents -5 < e < 15, else "1.5E+20"; "NaN", "Infinity", "-Infinity".
std::string Shortest(double value);
// The player's culture's decimal separator, for a program that keeps LC_NUMERIC at "C" so
// that its own files and parsers stay invariant; until it is set, the separator of the
// current LC_NUMERIC is used.
void SetCultureDecimalPoint(const std::string& point);
}  // namespace DecimalText

}  // namespace sh
