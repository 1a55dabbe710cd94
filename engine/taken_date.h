// The date a picture or video was taken, as its metadata tells it.
#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "date_time.h"
#include "text.h"

namespace qarn {

/// A date taken: the camera's wall-clock time as written (EXIF, XMP, a
/// QuickTime date text), or a moment in UTC (a movie header's creation time),
/// which the run turns into local time through its clock.
using TakenTime = std::variant<DateParts, UnixTime>;

/// Reads the date a file was taken from its metadata.
class TakenDateReader {
 public:
  virtual ~TakenDateReader() = default;

  /// The date `path` was taken; none when the file tells none: not a
  /// picture or video, no date, a date of zeros or out of range, metadata
  /// that cannot be read or parsed. Never throws.
  virtual std::optional<TakenTime> TakenDate(const Text& path) = 0;
};

/// The reader over the metadata library.
TakenDateReader& SystemTakenDateReader();

/// The calendar fields of a date text as metadata writes it, taken as written
/// (an offset from UTC is read past and ignored):
///   EXIF: "YYYY:MM:DD HH:MM:SS", optional sub-seconds and offset, padded
///         with blanks or NULs;
///   XMP and QuickTime (ISO 8601): "YYYY-MM-DDTHH:MM:SS" with optional
///         sub-seconds and "Z", "+HH:MM", "+HHMM" or "+HH", and the shorter
///         forms "YYYY-MM-DDTHH:MM" and "YYYY-MM-DD" (midnight).
/// None for anything else (a year or a month alone names no day), a date of
/// zeros, or a field out of range (years 1 to 9999). The day of the week is
/// set.
std::optional<DateParts> ParseTakenDate(std::string_view text);

}  // namespace qarn
