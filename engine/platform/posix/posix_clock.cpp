#include <time.h>

#include "file_system.h"

namespace qarn {

namespace {

// The last year a date-time value holds.
constexpr int kLastYear = 9999;

class PosixClock final : public Clock {
 public:
  UnixTime Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return {ts.tv_sec, static_cast<std::int32_t>(ts.tv_nsec)};
  }

  DateParts LocalParts(UnixTime moment) override {
    // localtime_r applies the offset in force at the moment itself, daylight
    // saving time included, from the TZ variable or /etc/localtime.
    const time_t seconds = static_cast<time_t>(moment.seconds);
    tm local{};
    // A file system may hold any 64-bit time (tmpfs does): past the last
    // date-time value, tm_year + 1900 may not even fit an int, and the
    // clamped value of DateTimeFromUnix is the answer anyway.
    if (localtime_r(&seconds, &local) == nullptr || local.tm_year > kLastYear - 1900) {
      return DecodeDateTime(DateTimeFromUnix(moment));
    }
    DateParts parts;
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec;
    parts.millisecond = moment.nanoseconds / 1000000;
    parts.dayOfWeek = local.tm_wday;
    // Before the first day a date-time value holds, the day is clamped to
    // it; a leap second (zones of the "right/" kind) counts into the next
    // minute. The round trip through a date-time value does both.
    if (parts.year < 1 || parts.second > 59) return DecodeDateTime(EncodeDateTime(parts));
    return parts;
  }
};

}  // namespace

Clock& SystemClock() {
  static PosixClock clock;
  return clock;
}

}  // namespace qarn
