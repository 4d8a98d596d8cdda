#include "platform/services/DateTime.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace sh {

namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kSecondsPerDay = 86'400;
constexpr int64_t kMicrosPerDay = kSecondsPerDay * kMicrosPerSecond;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  const int64_t era = FloorDiv(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  int64_t year;
  int month, day;
};

CivilDate CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = FloorDiv(days, 146097);
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// Years 1..9999, the span every text form here can write with four digits.
bool IsValid(const DateTime::Civil& c) {
  return c.year >= 1 && c.year <= 9999 && c.month >= 1 && c.month <= 12 && c.day >= 1 &&
         c.day <= DaysInMonth(c.year, c.month) && c.hour >= 0 && c.hour <= 23 && c.minute >= 0 &&
         c.minute <= 59 && c.second >= 0 && c.second <= 59;
}

std::optional<DateTime> FromValidCivil(const DateTime::Civil& c) {
  if (!IsValid(c)) return std::nullopt;
  return DateTime::FromCivil(c);
}

// ---- ISO 8601 -------------------------------------------------------------------------------

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ == text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  bool TakeAnyOf(std::string_view set) {
    if (AtEnd() || set.find(Peek()) == std::string_view::npos) return false;
    ++pos_;
    return true;
  }
  // Exactly `width` digits.
  bool Number(int width, int& out) {
    out = 0;
    for (int i = 0; i < width; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(Peek()))) return false;
      out = out * 10 + (text_[pos_++] - '0');
    }
    return true;
  }
  void SkipDigits() {
    while (std::isdigit(static_cast<unsigned char>(Peek()))) ++pos_;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

bool ReadIsoCore(Cursor& in, DateTime::Civil& c, std::string_view separators) {
  return in.Number(4, c.year) && in.Take('-') && in.Number(2, c.month) && in.Take('-') &&
         in.Number(2, c.day) && in.TakeAnyOf(separators) && in.Number(2, c.hour) && in.Take(':') &&
         in.Number(2, c.minute) && in.Take(':') && in.Number(2, c.second);
}

// A fraction of a second is read and dropped: the game keeps time to the second. The zone
// designator, when there is one, is the offset from UTC in seconds.
bool ReadIsoTail(Cursor& in, std::optional<int>& offsetSeconds) {
  if (in.TakeAnyOf(".,")) {
    if (!std::isdigit(static_cast<unsigned char>(in.Peek()))) return false;
    in.SkipDigits();
  }
  if (in.TakeAnyOf("Zz")) {
    offsetSeconds = 0;
    return in.AtEnd();
  }
  const char sign = in.Peek();
  if (in.TakeAnyOf("+-")) {
    int hours = 0, minutes = 0;
    if (!in.Number(2, hours) || hours > 23) return false;
    if (!in.AtEnd()) {
      in.Take(':');
      if (!in.Number(2, minutes) || minutes > 59) return false;
    }
    offsetSeconds = (sign == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
  }
  return in.AtEnd();
}

// The local wall-clock time of a moment given as seconds since the epoch, UTC.
std::optional<DateTime> LocalFromUtcSeconds(int64_t utcSeconds) {
  const std::time_t moment = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  if (::localtime_r(&moment, &local) == nullptr) return std::nullopt;
  return FromValidCivil(
      {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
}

std::optional<DateTime> ParseIsoTolerant(std::string_view text) {
  Cursor in(text);
  DateTime::Civil c;
  std::optional<int> offsetSeconds;
  if (!ReadIsoCore(in, c, "Tt ") || !ReadIsoTail(in, offsetSeconds)) return std::nullopt;
  const std::optional<DateTime> wall = FromValidCivil(c);
  // With an offset the text names one moment; it is read as that moment on this device's
  // clock, so a trip to another time zone shifts nothing. Without one it is local already.
  if (!wall || !offsetSeconds) return wall;
  return LocalFromUtcSeconds(FloorDiv(wall->micros, kMicrosPerSecond) - *offsetSeconds);
}

// ---- Culture forms (strftime / strptime) ----------------------------------------------------

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The general date-and-time form of the current LC_TIME: the short date with its year
// widened to four digits (a two-digit year could not be read back unambiguously), then the
// time with seconds.
std::string CultureFormat() {
  std::string date = nl_langinfo(D_FMT);
  if (date.empty()) date = "%m/%d/%Y";
  ReplaceAll(date, "%D", "%m/%d/%Y");
  ReplaceAll(date, "%y", "%Y");
  std::string time = nl_langinfo(T_FMT);
  if (!Contains(time, "%S") && !Contains(time, "%T") && !Contains(time, "%r")) time = "%H:%M:%S";
  return date + " " + time;
}

std::tm ToTm(DateTime t) {
  const DateTime::Civil c = t.ToCivil();
  const int64_t days = FloorDiv(t.micros, kMicrosPerDay);
  std::tm tm{};
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  tm.tm_wday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
  tm.tm_yday = static_cast<int>(days - DaysFromCivil(c.year, 1, 1));
  tm.tm_isdst = -1;
  return tm;
}

// How far local time at wall-clock time `t` is ahead of UTC, in seconds (0 when the C
// library cannot tell).
int64_t LocalUtcOffsetSeconds(DateTime t) {
  std::tm tm = ToTm(t);
  const std::time_t utc = std::mktime(&tm);
  if (utc == static_cast<std::time_t>(-1)) return 0;
  return FloorDiv(t.micros, kMicrosPerSecond) - static_cast<int64_t>(utc);
}

bool OnlySpacesFrom(const char* rest) {
  while (*rest != '\0' && std::isspace(static_cast<unsigned char>(*rest))) ++rest;
  return *rest == '\0';
}

std::optional<DateTime> ParseWithFormat(const std::string& text, const char* format) {
  std::tm tm{};
  const char* rest = strptime(text.c_str(), format, &tm);
  if (rest == nullptr || !OnlySpacesFrom(rest)) return std::nullopt;
  return FromValidCivil({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

// Forms written by other common cultures, tried when the text came from a device whose
// language has changed since. Read under the C locale so their AM/PM markers are fixed.
constexpr std::array<const char*, 6> kOtherCultureForms = {
    "%m/%d/%Y %H:%M:%S", "%m/%d/%Y %I:%M:%S %p", "%d.%m.%Y %H:%M:%S",
    "%d/%m/%Y %H:%M:%S", "%Y/%m/%d %H:%M:%S",    "%d-%m-%Y %H:%M:%S",
};

std::optional<DateTime> ParseOtherCultureForms(const std::string& text) {
  const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (cLocale == static_cast<locale_t>(0)) return std::nullopt;
  const locale_t previous = uselocale(cLocale);
  std::optional<DateTime> result;
  for (const char* form : kOtherCultureForms)
    if ((result = ParseWithFormat(text, form))) break;
  uselocale(previous);
  freelocale(cLocale);
  return result;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

DateTime DateTime::FromCivil(const Civil& c) {
  // Months outside 1..12 carry into the year, so arithmetic on a field never lands outside
  // the calendar algorithm's domain.
  const int64_t monthIndex = static_cast<int64_t>(c.month) - 1;
  const int64_t year = c.year + FloorDiv(monthIndex, 12);
  const int month = static_cast<int>(monthIndex - FloorDiv(monthIndex, 12) * 12) + 1;
  const int64_t days = DaysFromCivil(year, month, 1) + c.day - 1;
  const int64_t seconds = days * kSecondsPerDay + int64_t{c.hour} * 3600 + int64_t{c.minute} * 60 + c.second;
  return {seconds * kMicrosPerSecond};
}

DateTime::Civil DateTime::ToCivil() const {
  const int64_t days = FloorDiv(micros, kMicrosPerDay);
  const int64_t secondOfDay = FloorDiv(micros, kMicrosPerSecond) - days * kSecondsPerDay;
  const CivilDate date = CivilFromDays(days);
  return {static_cast<int>(date.year),
          date.month,
          date.day,
          static_cast<int>(secondOfDay / 3600),
          static_cast<int>(secondOfDay / 60 % 60),
          static_cast<int>(secondOfDay % 60)};
}

DateTime DateTime::WholeSeconds() const { return {FloorDiv(micros, kMicrosPerSecond) * kMicrosPerSecond}; }

std::optional<DateTime> ParseIsoDateTime(std::string_view text) {
  Cursor in(text);
  DateTime::Civil c;
  if (!ReadIsoCore(in, c, "T") || !in.AtEnd()) return std::nullopt;
  return FromValidCivil(c);
}

std::string FormatIsoDateTime(DateTime t) {
  const DateTime::Civil c = t.ToCivil();
  std::array<char, 64> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                c.minute, c.second);
  return buffer.data();
}

namespace DateTimeText {

std::string Format(DateTime t) {
  const int64_t offset = LocalUtcOffsetSeconds(t);
  const int64_t minutes = (offset < 0 ? -offset : offset) / 60;
  std::array<char, 16> zone{};
  std::snprintf(zone.data(), zone.size(), "%c%02d:%02d", offset < 0 ? '-' : '+', static_cast<int>(minutes / 60),
                static_cast<int>(minutes % 60));
  return FormatIsoDateTime(t.WholeSeconds()) + zone.data();
}

std::string FormatInCulture(DateTime t) {
  const std::tm tm = ToTm(t);
  const std::string format = CultureFormat();
  std::array<char, 256> buffer{};
  const size_t length = std::strftime(buffer.data(), buffer.size(), format.c_str(), &tm);
  if (length == 0) return FormatIsoDateTime(t);
  return {buffer.data(), length};
}

std::optional<DateTime> Parse(std::string_view text) {
  const std::string trimmed(Trim(text));
  if (trimmed.empty()) return std::nullopt;
  if (auto iso = ParseIsoTolerant(trimmed)) return iso;
  if (auto culture = ParseWithFormat(trimmed, CultureFormat().c_str())) return culture;
  return ParseOtherCultureForms(trimmed);
}

}  // namespace DateTimeText

}  // namespace sh
