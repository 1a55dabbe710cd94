// File times and the local time zone on Windows.
#pragma once

#include "win32_api.h"

#include "date_time.h"

namespace qarn {

/// A FILETIME (100-nanosecond ticks since 1 January 1601 UTC) as a UnixTime.
UnixTime UnixTimeFromFileTime(const FILETIME& fileTime);

/// The inverse; false for a moment before 1601, which a FILETIME cannot hold.
bool FileTimeFromUnixTime(UnixTime moment, FILETIME& fileTime);

/// The local date-time value of `moment` by the rules of `zone`, or of the
/// current time zone when `zone` is null. A moment the system cannot convert
/// (before 1601 or after 30827) is given in UTC.
DateTime LocalDateTime(UnixTime moment, const TIME_ZONE_INFORMATION* zone);

}  // namespace qarn
