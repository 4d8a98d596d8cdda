/*
 * Checks how amounts become text, with tables of values and expected strings for the two-decimal
 * form, the short form, extreme inputs, the suffix table and the rounding helpers beneath them.
 * Nearly all expected strings use a decimal point, so the test that switches the process-wide
 * numeric locale restores it before comparing.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "core/NiceCurrencyFormat.h"
#include "core/NumberSystem.h"

namespace sh {
namespace {

struct Case {
  double value;
  const char* expected;
};

TEST(NumberFormat, TwoDecimalForm) {
  // Below 10 up to two decimals are kept without trailing zeros, and from 10 the value is rounded
  // to a whole number. From 1000 a suffix and two fixed decimals follow. The suffix is chosen
  // before rounding, so 999.5 gives 1000 and 999999 gives 1000.00K. Negative amounts get no
  // suffix.
  const Case cases[] = {
      {0, "0"},
      {0.5, "0.5"},
      {7.25, "7.25"},
      {42.5, "42"},
      {43.5, "44"},
      {999.4, "999"},
      {999.5, "1000"},
      {1000, "1.00K"},
      {1234567, "1.23M"},
      {1e6, "1.00M"},
      {2.5e9, "2.50B"},
      {999999, "1000.00K"},
      {1e15, "1.00aa"},
      {2e306, "2.00dt"},
      {std::numeric_limits<double>::max(), "179.77dt"},
      {-5000, "-5000"},
      // Exact ties at the rounding place go to the even neighbour; 2.675 is not a tie.
      {2.675, "2.67"},
      {0.125, "0.12"},
      {0.375, "0.38"},
      {1.005, "1"},
      {9.999, "10"},
      {12.345, "12"},
      {1e-7, "0"},
      {-0.001, "0"},
      {-1e20, "-1E+20"},
      {1.5e12, "1.50T"},
      {3e90, "3.00az"},
      {3e93, "3.00ba"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberSystem::OutputTwoNumbers(c.value), c.expected) << "value " << c.value;
}

TEST(NumberFormat, ShortForm) {
  // One decimal is kept while the scaled value is below 10: 9960 is 9.96, which rounds to 10.0K,
  // while 25000 drops the decimal. Ties go to even, so 1.25 becomes 1.2.
  const Case cases[] = {
      {1500, "1.5K"}, {25000, "25K"}, {999999, "1000K"}, {9960, "10.0K"},
      {1250, "1.2K"}, {1350, "1.4K"}, {42.5, "42"},      {0.25, "0.25"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberSystem::Output(c.value), c.expected) << "value " << c.value;
}

TEST(NumberFormat, HostileAmountsGiveAText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {nan, "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
      {-std::numeric_limits<double>::max(), "-1.7976931348623157E+308"},
      {std::numeric_limits<double>::denorm_min(), "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NiceCurrencyFormat::ConvertToStringTwoNumbers(c.value, 2), c.expected);
    EXPECT_EQ(NiceCurrencyFormat::ConvertToString(c.value, 2), c.expected);
  }
  // Out-of-range rounding places are clamped rather than rejected.
  EXPECT_EQ(NiceCurrencyFormat::ConvertToStringTwoNumbers(7.25, -3), "7");
  // A request for 400 places must not add digits or overflow.
  EXPECT_EQ(NiceCurrencyFormat::ConvertToStringTwoNumbers(0.1, 400), "0.1");
}

TEST(NumberFormat, SuffixTable) {
  const auto& table = NiceCurrencyFormat::Suffixes();
  ASSERT_EQ(table.size(), 120u);
  // Powers fall by 3 from 357 at index 0 to 0 at index 119.
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].DecimalValue, 357 - 3 * static_cast<int>(i));
  // Inverts that order: power 93 is at (357 - 93) / 3 = 88.
  const auto nameOf = [&](int power) { return table[static_cast<size_t>((357 - power) / 3)].SuffixName; };
  // The letter pairs start at 15 and step by 3, so az is at 90 and ba at 93. The d names stop at
  // dt, and 309 goes on with ea.
  const std::pair<int, const char*> names[] = {{0, ""},     {3, "K"},    {6, "M"},   {9, "B"},
                                               {12, "T"},   {15, "aa"},  {90, "az"}, {93, "ba"},
                                               {306, "dt"}, {309, "ea"}, {357, "eq"}};
  for (const auto& [power, name] : names) EXPECT_EQ(nameOf(power), name) << "E " << power;
  // The same address shows that the table is not rebuilt for each call.
  EXPECT_EQ(&table, &NiceCurrencyFormat::Suffixes());
}

TEST(NumberFormat, RoundingAndDefaultText) {
  using namespace DecimalText;
  EXPECT_EQ(RoundHalfEven(42.5, 0), 42.0);
  EXPECT_EQ(RoundHalfEven(43.5, 0), 44.0);
  EXPECT_EQ(RoundHalfEven(-2.5, 0), -2.0);
  EXPECT_EQ(RoundHalfEven(0.5, 2), 0.5);
  // A double this large has no fraction, so it must come back unchanged.
  EXPECT_EQ(RoundHalfEven(1e300, 2), 1e300);
  // 1.125 is an exact tie, and Fixed takes it up, where RoundHalfEven would give 1.12.
  EXPECT_EQ(Fixed(1.125, 2), "1.13");
  EXPECT_EQ(Fixed(999.999, 2), "1000.00");
  EXPECT_EQ(Fixed(0.001, 0), "0");
  // Fifteen digits are still written out; 1e15 has sixteen and switches to an exponent.
  const Case shortest[] = {{1000, "1000"},     {123456789012345, "123456789012345"},
                           {1e15, "1E+15"},    {0.0001, "0.0001"},
                           {0.00001, "1E-05"}, {0.1, "0.1"}};
  for (const auto& c : shortest) EXPECT_EQ(Shortest(c.value), c.expected);
}

TEST(NumberFormat, CultureDecimalSeparator) {
  // Copied, because a later setlocale call may overwrite the returned text.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  const std::string money = NumberSystem::OutputTwoNumbers(1234567);
  const std::string plain = NumberSystem::OutputTwoNumbers(7.25);
  const std::string big = NumberSystem::OutputTwoNumbers(1e20);
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_EQ(money, "1,23M");
  EXPECT_EQ(plain, "7,25");
  EXPECT_EQ(big, "100,00ab");
}

}  // namespace
}  // namespace sh
