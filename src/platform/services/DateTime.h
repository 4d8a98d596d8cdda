#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sh {

// A signed stretch of time, in microseconds.
struct TimeSpan {
  int64_t micros = 0;

  static TimeSpan FromSeconds(double s) { return {static_cast<int64_t>(s * 1e6)}; }
  static TimeSpan FromHours(double h) { return FromSeconds(h * 3600.0); }
  double TotalSeconds() const { return static_cast<double>(micros) / 1e6; }
  double TotalMinutes() const { return TotalSeconds() / 60.0; }
  double TotalHours() const { return TotalSeconds() / 3600.0; }
  double TotalDays() const { return TotalSeconds() / 86400.0; }
  friend auto operator<=>(TimeSpan a, TimeSpan b) = default;
  // Components, truncated toward zero: whole days; hours 0..23; minutes 0..59; seconds 0..59.
  int Days() const { return static_cast<int>(micros / 86'400'000'000LL); }
  int Hours() const { return static_cast<int>((micros / 3'600'000'000LL) % 24); }
  int Minutes() const { return static_cast<int>((micros / 60'000'000LL) % 60); }
  int Seconds() const { return static_cast<int>((micros / 1'000'000LL) % 60); }
};

// A local (wall-clock) date and time, microseconds since 1970-01-01 00:00:00 local.
struct DateTime {
  int64_t micros = 0;

  struct Civil {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  };
  static DateTime FromCivil(const Civil& c);
  Civil ToCivil() const;
  // Drops the fraction of a second.
  DateTime WholeSeconds() const;

  friend DateTime operator+(DateTime t, TimeSpan s) { return {t.micros + s.micros}; }
  friend TimeSpan operator-(DateTime a, DateTime b) { return {a.micros - b.micros}; }
  friend bool operator==(DateTime a, DateTime b) = default;
  friend auto operator<=>(DateTime a, DateTime b) = default;
};

// Parses YYYY-MM-DDTHH:MM:SS (the --now form).
std::optional<DateTime> ParseIsoDateTime(std::string_view text);
std::string FormatIsoDateTime(DateTime t);

// The date-time text of the preference store. Written as ISO 8601 to the second with the
// local offset from UTC ("2026-12-23T12:00:00+01:00"), one form whatever the device's
// language: the culture's short form that older versions wrote reads "01/10/2026" as
// January in one culture and October in another.
namespace DateTimeText {
std::string Format(DateTime t);
// The older form: the general date-and-time form of the current culture (LC_TIME), short
// date with a four-digit year, then the long time to the second. Kept for reading old files
// and for tests that write them.
std::string FormatInCulture(DateTime t);
// Reads ISO 8601 (an offset, when given, is honoured), then the current culture's form,
// then the forms of other common cultures. nullopt when none fits: callers treat that as
// absent.
std::optional<DateTime> Parse(std::string_view text);
}  // namespace DateTimeText

}  // namespace sh
