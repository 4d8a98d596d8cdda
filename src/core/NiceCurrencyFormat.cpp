/*
 * Turns an amount into text by rounding it, finding the largest power of ten in the table that
 * fits, dividing by it and appending the suffix. Both public conversions share Convert and differ
 * only in how they write the mantissa. Rounding works on decimal digits rather than on scaled
 * doubles. Text keeps '.' while it is being worked on, and the culture's separator goes in as the
 * last step. The suffix table and the separator override are function-local statics shared by all
 * callers, without a lock.
 */
#include "core/NiceCurrencyFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace sh {

namespace {

constexpr int kLargestPower = 357;
constexpr int kLastTwoLetterPower = 306;
constexpr int kFirstTwoLetterPower = 15;
constexpr int kMaxRoundDigits = 15;
constexpr double kSuffixThreshold = 1000.0;
// Below 10^15 the short names; from there on letter pairs.
constexpr std::array<const char*, 5> kShortNames = {"", "K", "M", "B", "T"};

std::string SuffixNameFor(int power) {
  if (power < kFirstTwoLetterPower) return kShortNames[static_cast<size_t>(power / 3)];
  if (power <= kLastTwoLetterPower) {
    // Counts the pairs in base 26: power 15 gives 0, "aa"; 18 gives "ab"; 93 gives 26, "ba"; 306
    // gives 97, which is 3 * 26 + 19, "dt".
    const int k = (power - kFirstTwoLetterPower) / 3;
    return {static_cast<char>('a' + k / 26), static_cast<char>('a' + k % 26)};
  }
  // The letter pairs stop at "dt"; the powers beyond it (unreachable by a double) restart at "ea".
  return {'e', static_cast<char>('a' + (power - kLastTwoLetterPower - 3) / 3)};
}

enum class Tie { ToEven, AwayFromZero };

// Decimals needed to write a finite, non-negative double exactly: its lowest set bit.
int ExactFractionDigits(double magnitude) {
  if (magnitude == 0.0) return 0;
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);
  // frexp returns a fraction in [0.5, 1), so scaling by 2^53 yields a whole number that holds
  // every significant bit.
  const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  // A lowest bit of 2^-n needs n decimals. For 0.75 the mantissa is 3 * 2^51 and the exponent 0,
  // so the lowest bit is -2 and two decimals suffice.
  const int lowestBit = exponent - 53 + std::countr_zero(mantissa);
  return std::max(0, -lowestBit);
}

// Adds one unit in the last place of a plain decimal text ("9.99" -> "10.00").
void IncrementLastDigit(std::string& text) {
  // Walks from the right and carries through nines, stepping over the point.
  for (size_t i = text.size(); i-- > 0;) {
    if (text[i] == '.') continue;
    if (text[i] != '9') {
      ++text[i];
      return;
    }
    text[i] = '0';
  }
  // Reached only when every digit was 9; "99" has become "00" and now turns into "100".
  text.insert(text.begin(), '1');
}

// `magnitude` (finite, >= 0) with exactly `digits` decimals and '.' as separator, rounded
// from its exact binary value. Working on the exact digits keeps 2.675 (really 2.67499...)
// from being taken for a tie, which scaling by 100 in floating point would not.
std::string RoundedFixed(double magnitude, int digits, Tie tie) {
  const int precision = std::max(digits, ExactFractionDigits(magnitude));
  // The largest double has 309 digits before the point, so 320 extra characters leave room for
  // them and the point.
  std::string text(static_cast<size_t>(precision) + 320, '\0');
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::fixed, precision);
  text.resize(static_cast<size_t>(result.ptr - text.data()));
  // Nothing was cut off, so the text is already exact.
  if (precision == digits) return text;

  const size_t point = text.find('.');
  // With 0.125 and two digits the text is "0.125", the first dropped digit is the 5 and nothing
  // follows it: a tie. The kept "0.12" ends in an even digit, so ToEven leaves it and AwayFromZero
  // makes it "0.13".
  const size_t dropped = point + 1 + static_cast<size_t>(digits);
  const char firstDropped = text[dropped];
  const bool restNonZero = text.find_first_not_of('0', dropped + 1) != std::string::npos;
  // With no decimals the point goes too, so that back() below is always a digit.
  text.resize(digits == 0 ? point : dropped);
  const bool lastOdd = (text.back() - '0') % 2 == 1;
  const bool tieUp = tie == Tie::AwayFromZero || lastOdd;
  if (firstDropped > '5' || (firstDropped == '5' && (restNonZero || tieUp))) IncrementLastDigit(text);
  return text;
}

std::string& DecimalPointOverride() {
  static std::string point;
  return point;
}

std::string CultureDecimalPoint() {
  if (!DecimalPointOverride().empty()) return DecimalPointOverride();
  const lconv* conv = std::localeconv();
  if (conv == nullptr || conv->decimal_point == nullptr || conv->decimal_point[0] == '\0') return ".";
  return conv->decimal_point;
}

std::string WithCultureSeparator(std::string text) {
  const size_t point = text.find('.');
  if (point == std::string::npos) return text;
  // The separator may be longer than one character, hence a replace instead of an assignment.
  return text.replace(point, 1, CultureDecimalPoint());
}

bool HasNonZeroDigit(const std::string& text) { return text.find_first_of("123456789") != std::string::npos; }

// 10^E read from its text, so every power is the double nearest to it.
double PowerOfTen(int power) {
  const std::string text = "1e" + std::to_string(power);
  return std::strtod(text.c_str(), nullptr);
}

const NiceCurrencyFormat::SuffixPair* FindSuffix(const std::vector<NiceCurrencyFormat::SuffixPair>& table,
                                                 double value) {
  // Zero gives minus infinity and a negative value gives NaN, so neither matches a pair and the
  // caller falls back to plain text.
  const double log = std::log10(value);
  // Relies on the table's descending order: the first match is the largest power. 1234567 has a
  // logarithm of about 6.09 and stops at 6, "M".
  for (const auto& pair : table)
    if (pair.DecimalValue <= log) return &pair;
  return nullptr;
}

std::string TwoDecimalMantissa(double mantissa) { return DecimalText::Fixed(mantissa, 2); }

std::string ShortMantissa(double mantissa) {
  if (mantissa < 10.0) return DecimalText::Fixed(DecimalText::RoundHalfEven(mantissa, 1), 1);
  return DecimalText::Shortest(DecimalText::RoundHalfEven(mantissa, 0));
}

std::string Convert(const std::vector<NiceCurrencyFormat::SuffixPair>& table, double valueToConvert,
                    int round, std::string (*mantissaText)(double)) {
  // Rounded before the suffix is chosen, so 999.6 with round 0 counts as 1000 and reaches the
  // suffix threshold.
  const double value = DecimalText::RoundHalfEven(valueToConvert, round);
  // Infinity would find the largest suffix and divide to NaN; it shows as itself instead.
  if (std::isinf(value)) return DecimalText::Shortest(value);
  const auto* pair = FindSuffix(table, value);
  if (pair == nullptr) return DecimalText::Shortest(value);
  if (value >= kSuffixThreshold)
    return mantissaText(value / PowerOfTen(pair->DecimalValue)) + pair->SuffixName;
  // Under the threshold, amounts from 10 up lose their decimals (12.5 becomes "12"), while smaller
  // ones keep what the first rounding left.
  return DecimalText::Shortest(value >= 10.0 ? DecimalText::RoundHalfEven(value, 0) : value);
}

}  // namespace

namespace DecimalText {

double RoundHalfEven(double value, int digits) {
  if (!std::isfinite(value)) return value;
  const int clamped = std::clamp(digits, 0, kMaxRoundDigits);
  const std::string text = RoundedFixed(std::fabs(value), clamped, Tie::ToEven);
  double magnitude = 0.0;
  // from_chars ignores the locale and expects '.', which is why this reads RoundedFixed's text and
  // not that of Fixed.
  std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Rounding the magnitude and restoring the sign treats both sides of zero alike: 2.5 gives 2 and
  // -2.5 gives -2.
  return std::copysign(magnitude, value);
}

std::string Fixed(double value, int digits) {
  if (!std::isfinite(value)) return Shortest(value);
  const std::string text = RoundedFixed(std::fabs(value), std::max(digits, 0), Tie::AwayFromZero);
  // A value that rounds to zero loses its sign: -0.001 with two digits is "0.00".
  const bool negative = std::signbit(value) && HasNonZeroDigit(text);
  return (negative ? "-" : "") + WithCultureSeparator(text);
}

std::string Shortest(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Negative zero reads as a plain 0: a player never needs to see its sign.
  if (value == 0.0) return "0";

  std::array<char, 64> buffer{};
  // Without a precision, to_chars writes the fewest digits that read back as the same double.
  // 1234.5 comes out as "1.2345e+03", split below into the digits "12345" and the exponent 3.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                    std::chars_format::scientific);
  const std::string_view scientific(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
  const size_t e = scientific.find('e');
  std::string digits(scientific.substr(0, e));
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  int exponent = 0;
  // from_chars does not accept a leading plus, so it is skipped; a minus stays and is parsed.
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'),
                  scientific.data() + scientific.size(), exponent);

  std::string text;
  if (exponent >= 15 || exponent <= -5) {
    text = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "");
    const std::string power = std::to_string(std::abs(exponent));
    text += std::string(exponent < 0 ? "E-" : "E+") + (power.size() < 2 ? "0" : "") + power;
  } else if (exponent >= 0) {
    const size_t integerDigits = static_cast<size_t>(exponent) + 1;
    // Trailing zeros are missing from the shortest digits: 1200 arrives as "12" with exponent 3
    // and is padded to four digits.
    if (digits.size() < integerDigits) digits.append(integerDigits - digits.size(), '0');
    text = digits.substr(0, integerDigits);
    if (digits.size() > integerDigits) text += "." + digits.substr(integerDigits);
  } else {
    // For 0.0012 the exponent is -3, which puts two zeros between the point and "12".
    text = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  return (value < 0 ? "-" : "") + WithCultureSeparator(text);
}

void SetCultureDecimalPoint(const std::string& point) { DecimalPointOverride() = point; }

}  // namespace DecimalText

std::vector<NiceCurrencyFormat::SuffixPair>& NiceCurrencyFormat::Table() {
  static std::vector<SuffixPair> table;
  return table;
}

void NiceCurrencyFormat::FillTableIfEmpty() {
  auto& table = Table();
  // Filled once and not changed afterwards, so pointers and references into the table stay valid.
  if (!table.empty()) return;
  table.reserve(kLargestPower / 3 + 1);
  for (int power = kLargestPower; power >= 0; power -= 3) table.push_back({power, SuffixNameFor(power)});
}

const std::vector<NiceCurrencyFormat::SuffixPair>& NiceCurrencyFormat::Suffixes() {
  FillTableIfEmpty();
  return Table();
}

std::string NiceCurrencyFormat::ConvertToStringTwoNumbers(double valueToConvert, int round) {
  return Convert(Suffixes(), valueToConvert, round, TwoDecimalMantissa);
}

std::string NiceCurrencyFormat::ConvertToString(double valueToConvert, int round) {
  return Convert(Suffixes(), valueToConvert, round, ShortMantissa);
}

}  // namespace sh
