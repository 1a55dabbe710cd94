#include "age_filter.h"

#include <cmath>

#include "run_error.h"

namespace qarn {

namespace {

// The modification time as the run uses it: truncated to an even second,
// with no fraction, so that a file counts as written at 12:00:00 when the
// file system says 12:00:01.7.
UnixTime ModifiedAsRead(UnixTime modified) {
  std::int64_t seconds = modified.seconds;
  // Round towards minus infinity, so times before 1970 drop to the even second below too.
  if (seconds % 2 != 0) seconds -= 1;
  return {seconds, 0};
}

}  // namespace

UnixTime GetFileModifiedDate(const EntryInfo& info, const EntryPath& path) {
  if (!info.modifiedKnown) {
    throw RunError(QARN_T("Invalid argument to date encode"),
                   QARN_T("reading the modification time of ") + path.Join() + QARN_T(": ") +
                       info.modifiedError);
  }
  return ModifiedAsRead(info.modified);
}

UnixTime GetFileCreationDate(const EntryInfo& info, UnixTime now) {
  return info.creationKnown ? info.creation : now;
}

namespace {

bool OldEnough(UnixTime fileTime, std::int32_t olderThan, UnixTime now) {
  // Both moments are absolute, so the count is the true elapsed time whatever
  // daylight saving time did in between.
  return ElapsedDays(DateTimeFromUnix(fileTime), DateTimeFromUnix(now)) >= olderThan;
}

}  // namespace

UnixTime ComesOfAge(UnixTime fileTime, std::int32_t olderThan) {
  return {fileTime.seconds + std::int64_t{olderThan} * 86400, fileTime.nanoseconds};
}

bool IsFileModifiedOldEnough(const EntryInfo& info, const EntryPath& path, std::int32_t olderThan,
                             UnixTime now) {
  if (olderThan == 0) return true;
  return OldEnough(GetFileModifiedDate(info, path), olderThan, now);
}

UnixTime TakenMoment(const DateParts& takenLocal, UnixTime now, const DateParts& nowLocal) {
  const double days = EncodeDateTime(takenLocal) - EncodeDateTime(nowLocal);
  return {now.seconds + std::llround(days * 86400.0), 0};
}

bool IsTakenOldEnough(UnixTime taken, std::int32_t olderThan, UnixTime now) {
  if (olderThan == 0) return true;
  return OldEnough(taken, olderThan, now);
}

bool IsFileOldEnough(const EntryInfo& info, std::int32_t olderThan, UnixTime now) {
  if (olderThan == 0) return true;
  return OldEnough(GetFileCreationDate(info, now), olderThan, now);
}

}  // namespace qarn
