/*
 * Checks the date arithmetic and the text forms that stored times rely on: civil fields to
 * microseconds from 1970 and back, the strict ISO form, and the tolerant reader that also takes
 * offsets and older culture forms. Expected values are built from civil fields, so the round-trip
 * test supports the others. Culture and zone are switched by two scope objects, one for the
 * calling thread and one for the whole process, which put back the earlier setting when their
 * block ends.
 */
#include <gtest/gtest.h>
#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/services/Clock.h"
#include "platform/services/DateTime.h"

namespace sh {
namespace {

DateTime At(int year, int month, int day, int hour, int minute, int second) {
  return DateTime::FromCivil({year, month, day, hour, minute, second});
}

// Switches this thread's locale for the life of the object.
class ScopedLocale {
 public:
  // newlocale gives zero when the named locale is not installed. Nothing is switched then, and
  // Available tells the test to skip that culture.
  explicit ScopedLocale(const char* name) : locale_(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0))) {
    if (locale_ != static_cast<locale_t>(0)) previous_ = uselocale(locale_);
  }
  ~ScopedLocale() {
    if (locale_ == static_cast<locale_t>(0)) return;
    // The earlier locale comes back first, because freeing a locale that is still in use is
    // undefined.
    uselocale(previous_);
    freelocale(locale_);
  }
  // A copy would restore and free the same locale a second time.
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool Available() const { return locale_ != static_cast<locale_t>(0); }

 private:
  locale_t locale_;
  locale_t previous_ = static_cast<locale_t>(0);
};

const char* const kGerman = "de_DE.UTF-8";

TEST(DateTime, CivilRoundTripAcrossEpochsAndLeapDays) {
  // Chosen for the edges: a negative count just before 1970, leap days in 2000 and 2024, the day
  // after February in 1900, and the first and last years with four digits.
  const DateTime::Civil dates[] = {
      {1970, 1, 1, 0, 0, 0},      {1969, 12, 31, 23, 59, 59}, {2000, 2, 29, 12, 0, 0},
      {1900, 3, 1, 0, 0, 0},      {2026, 12, 23, 7, 27, 33},  {1, 1, 1, 0, 0, 0},
      {9999, 12, 31, 23, 59, 59}, {2024, 2, 29, 23, 59, 59},
  };
  for (const auto& c : dates) {
    const DateTime::Civil back = DateTime::FromCivil(c).ToCivil();
    // Comparing the texts also covers the hour and minute, which the field checks below leave out.
    EXPECT_EQ(FormatIsoDateTime(DateTime::FromCivil(back)), FormatIsoDateTime(DateTime::FromCivil(c)));
    EXPECT_EQ(back.year, c.year);
    EXPECT_EQ(back.month, c.month);
    EXPECT_EQ(back.day, c.day);
    EXPECT_EQ(back.second, c.second);
  }
  EXPECT_EQ(At(1970, 1, 2, 0, 0, 0).micros, 86'400'000'000LL);
  // 2000 is divisible by 400 and has a 29 February, so these dates are two days apart. 1900 is
  // divisible by 100 but not by 400, so the same dates there are one day apart.
  EXPECT_EQ((At(2000, 3, 1, 0, 0, 0) - At(2000, 2, 28, 0, 0, 0)).TotalHours(), 48.0);
  EXPECT_EQ((At(1900, 3, 1, 0, 0, 0) - At(1900, 2, 28, 0, 0, 0)).TotalHours(), 24.0);
  // Month arithmetic past December carries into the next year.
  EXPECT_EQ(DateTime::FromCivil({2026, 13, 1, 0, 0, 0}), At(2027, 1, 1, 0, 0, 0));
}

TEST(DateTime, WholeSecondsDropsTheFractionAlsoBeforeTheEpoch) {
  EXPECT_EQ((At(2026, 1, 1, 0, 0, 5) + TimeSpan{999'999}).WholeSeconds(), At(2026, 1, 1, 0, 0, 5));
  // This moment is -750,000 microseconds. It has to go down to -1,000,000; cutting toward zero
  // would give midnight of 1 January 1970.
  EXPECT_EQ((At(1969, 12, 31, 23, 59, 59) + TimeSpan{250'000}).WholeSeconds(), At(1969, 12, 31, 23, 59, 59));
  EXPECT_EQ(DateTime{-1}.ToCivil().second, 59);
}

TEST(DateTime, IsoFormOfTheNowOption) {
  EXPECT_EQ(ParseIsoDateTime("2026-12-23T07:27:33"), At(2026, 12, 23, 7, 27, 33));
  EXPECT_EQ(FormatIsoDateTime(At(2026, 12, 23, 7, 27, 33) + TimeSpan{500'000}), "2026-12-23T07:27:33");
  // Some entries have the right shape but name no real time, such as 29 February 2026 or hour 24.
  // "+026" has the right length, yet puts a sign where a digit belongs, which a plain number
  // parser would accept.
  const char* const rejected[] = {
      "",
      "2026-12-23",
      "2026-12-23 07:27:33",
      "2026-12-23T07:27:33Z",
      "2026-13-01T00:00:00",
      "2026-02-29T00:00:00",
      "2026-04-31T00:00:00",
      "2026-12-23T24:00:00",
      "2026-12-23T07:60:00",
      "2026-12-23T07:27:60",
      "26-12-23T07:27:33",
      "2026-1-23T07:27:33",
      "0000-01-01T00:00:00",
      "2026-12-23T07:27:33x",
      "+026-12-23T07:27:33",
  };
  for (const char* text : rejected) EXPECT_FALSE(ParseIsoDateTime(text)) << text;
  EXPECT_TRUE(ParseIsoDateTime("2024-02-29T23:59:59"));
}

// Sets the process's time zone (a POSIX TZ rule, so no zone database is needed) for the
// life of the object.
class ScopedTimeZone {
 public:
  // The old value is copied into a string because setenv may invalidate the pointer getenv
  // returned. tzset then makes the C library take up the new rule.
  explicit ScopedTimeZone(const char* rule) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    ::setenv("TZ", rule, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) {
      ::setenv("TZ", previous_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Empty when TZ was not set before, in which case the destructor removes the variable and does
  // not leave an empty one behind.
  std::optional<std::string> previous_;
};

// One stored form in every culture and zone: ISO 8601 with the local offset from UTC.
TEST(DateTimeText, StoredTimesAreIsoWithTheUtcOffsetInEveryCultureAndZone) {
  struct Case {
    const char* zone;
    DateTime local;
    const char* stored;
  };
  // POSIX rules count the offset westward, so "CET-1" is an hour ahead of UTC and "EST5" five
  // hours behind. The July case falls between the March and October changes and so gets +02:00.
  const Case cases[] = {
      {"UTC0", At(2026, 12, 23, 7, 27, 33), "2026-12-23T07:27:33+00:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", At(2026, 12, 23, 7, 27, 33), "2026-12-23T07:27:33+01:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", At(2026, 7, 1, 7, 27, 33), "2026-07-01T07:27:33+02:00"},
      {"EST5EDT,M3.2.0,M11.1.0", At(2005, 1, 2, 3, 4, 5), "2005-01-02T03:04:05-05:00"},
      {"IST-5:30", At(2026, 1, 10, 10, 0, 0), "2026-01-10T10:00:00+05:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ScopedTimeZone zone(c.zone);
    for (const char* culture : {"C", kGerman}) {
      ScopedLocale locale(culture);
      // A culture that is not installed is passed over; "C" still tests every zone.
      if (!locale.Available()) continue;
      // The extra 0.7 seconds must be dropped, not rounded: 33.7 is stored as 33.
      EXPECT_EQ(DateTimeText::Format(c.local + TimeSpan{700'000}), c.stored) << culture;
      EXPECT_EQ(DateTimeText::Parse(c.stored), c.local) << culture;
    }
  }
}

// A stored moment stays the same moment when the device moves to another zone.
TEST(DateTimeText, AnOffsetIsHonouredWhenTheZoneChanged) {
  // With the local zone at UTC, each expected value is the UTC moment itself: 20:27:33 less one
  // hour, 13:57:33 plus five and a half, and 00:57:33 on the 24th less five and a half all give
  // 19:27:33.
  ScopedTimeZone zone("UTC0");
  const DateTime t = At(2026, 12, 23, 19, 27, 33);
  EXPECT_EQ(DateTimeText::Parse("2026-12-23T19:27:33Z"), t);
  EXPECT_EQ(DateTimeText::Parse("2026-12-23T20:27:33+01:00"), t);
  EXPECT_EQ(DateTimeText::Parse("2026-12-23T13:57:33-0530"), t);
  EXPECT_EQ(DateTimeText::Parse("2026-12-24T00:57:33.125+05:30"), t);
}

// Older versions wrote the culture's form; those files still read, in their own culture and
// in another one.
TEST(DateTimeText, TheCultureFormsOfOlderFilesStillRead) {
  const DateTime t = At(2026, 12, 23, 19, 27, 33);
  std::string german;
  {
    // The German locale ends with this block, while the text it wrote is kept to be read under "C"
    // below.
    ScopedLocale de(kGerman);
    if (!de.Available()) GTEST_SKIP() << kGerman << " is not installed";
    german = DateTimeText::FormatInCulture(t);
    EXPECT_EQ(german, "23.12.2026 19:27:33");
    EXPECT_EQ(DateTimeText::Parse(german), t);
    // 23 cannot be a month, so the order of day and month is settled by the numbers even in a
    // culture that writes the day first.
    EXPECT_EQ(DateTimeText::Parse("12/23/2026 19:27:33"), t) << "a C text read under de_DE";
  }
  ScopedLocale c("C");
  EXPECT_EQ(DateTimeText::FormatInCulture(t), "12/23/2026 19:27:33");
  EXPECT_EQ(DateTimeText::Parse(german), t) << "a de_DE text read under C";
}

TEST(DateTimeText, TolerantForms) {
  ScopedLocale c("C");
  const DateTime t = At(2026, 12, 23, 19, 27, 33);
  const char* const accepted[] = {
      "2026-12-23T19:27:33",     "2026-12-23 19:27:33", "2026-12-23t19:27:33.125", "12/23/2026 07:27:33 PM",
      "23.12.2026 19:27:33",     "23/12/2026 19:27:33", "2026/12/23 19:27:33",     "23-12-2026 19:27:33",
      "  12/23/2026 19:27:33  ",
  };
  for (const char* text : accepted) EXPECT_EQ(DateTimeText::Parse(text), t) << text;
}

TEST(DateTimeText, GarbageAndOutOfRangeFieldsAreRejected) {
  ScopedLocale c("C");
  // "13/13/2026" fails with either number as the month, and a date without a time is refused as
  // well. Text left over after a complete time also spoils the whole string.
  const char* const rejected[] = {
      "",
      "   ",
      "yesterday",
      "12/23/2026 19:27:33 and more",
      "12/23/2026",
      "02/30/2026 10:00:00",
      "12/23/2026 24:00:00",
      "12/23/2026 19:27:61",
      "31.02.2026 10:00:00",
      "2026-12-23T19:27:33.",
      "2026-12-23T19:27:33+25:00",
      "2026-12-23T19:27:33Zjunk",
      "13/13/2026 10:00:00",
  };
  for (const char* text : rejected) EXPECT_FALSE(DateTimeText::Parse(text)) << text;
}

TEST(SystemClock, GivesTheLocalTimeOfToday) {
  const DateTime now = SystemClock().Now();
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from zero, hence the two additions.
  const DateTime expected = DateTime::FromCivil(
      {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
  // Two reads of the clock a moment apart: a wrong zone or epoch would be hours off.
  EXPECT_LT(std::abs((expected - now).TotalMinutes()), 30.0);
}

}  // namespace
}  // namespace sh
