#include <map>

#include "file_system.h"
#include "win_time.h"

namespace qarn {

namespace {

class WinClock final : public Clock {
 public:
  UnixTime Now() override {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return UnixTimeFromFileTime(now);
  }

  DateParts LocalParts(UnixTime moment) override {
    FILETIME fileTime;
    SYSTEMTIME utc;
    if (!FileTimeFromUnixTime(moment, fileTime) || !FileTimeToSystemTime(&fileTime, &utc)) {
      return DecodeDateTime(DateTimeFromUnix(moment));
    }
    return DecodeDateTime(LocalDateTime(moment, ZoneForYear(utc.wYear)));
  }

 private:
  // SystemTimeToTzSpecificLocalTime applies the one set of rules it is given
  // to every date, and with no zone the rules of the current year; the rules
  // in force in the file's own year come from GetTimeZoneInformationForYear
  // (SystemTimeToTzSpecificLocalTimeEx would do this itself, but wine lacks it).
  const TIME_ZONE_INFORMATION* ZoneForYear(WORD year) {
    auto it = zones_.find(year);
    if (it == zones_.end()) {
      TIME_ZONE_INFORMATION zone{};
      const bool known = GetTimeZoneInformationForYear(year, nullptr, &zone) != FALSE;
      it = zones_.emplace(year, Zone{known, zone}).first;
    }
    return it->second.known ? &it->second.zone : nullptr;
  }

  struct Zone {
    bool known;
    TIME_ZONE_INFORMATION zone;
  };
  std::map<WORD, Zone> zones_;
};

}  // namespace

Clock& SystemClock() {
  static WinClock clock;
  return clock;
}

}  // namespace qarn
