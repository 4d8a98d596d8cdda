/*
 * Joins the local calendar time, good to the second, with the real-time clock's sub-second part.
 */
#include "platform/services/Clock.h"

#include <ctime>

namespace sh {

DateTime SystemClock::Now() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2.
  const DateTime whole = DateTime::FromCivil(
      {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
  // Nanoseconds are cut to whole microseconds: 1999 adds 1.
  return whole + TimeSpan{now.tv_nsec / 1000};
}

}  // namespace sh
