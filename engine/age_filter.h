// The age tests that decide whether a file is old enough to be moved, and the
// file times as the run reads them.
#pragma once

#include <cstdint>

#include "date_time.h"
#include "file_system.h"
#include "text.h"

namespace qarn {

/// Where an entry lies, for the detail of an error: the folder with its
/// separator, and the name. Kept in two pieces so the path is only composed
/// when an error needs it.
struct EntryPath {
  TextView folderPrefix;
  TextView name;

  Text Join() const { return Text(folderPrefix).append(name); }
};

/// The entry's modification time; raises "Invalid argument to date encode"
/// when it could not be read.
UnixTime GetFileModifiedDate(const EntryInfo& info, const EntryPath& path);

/// The entry's creation time; when the entry has gone, `now` stands in, so
/// that the age test answers false and the key is harmless.
UnixTime GetFileCreationDate(const EntryInfo& info, UnixTime now);

/// True when the file is at least `olderThan` whole days old by its
/// modification time. With `olderThan` 0 no time is asked for.
bool IsFileModifiedOldEnough(const EntryInfo& info, const EntryPath& path, std::int32_t olderThan,
                             UnixTime now);

/// The moment a file whose age counts from `fileTime` becomes `olderThan`
/// whole days old by the tests above; a file dated in the future counts by
/// its distance, so for it this is the first such moment after its date.
UnixTime ComesOfAge(UnixTime fileTime, std::int32_t olderThan);

/// The moment a picture or video taken at the local wall-clock time
/// `takenLocal` stands for in the age tests: as far from `now` as the local
/// time then (`nowLocal`) is from it.
UnixTime TakenMoment(const DateParts& takenLocal, UnixTime now, const DateParts& nowLocal);

/// True when `taken` (a TakenMoment or a moment in UTC) is at least
/// `olderThan` whole days from `now`. With `olderThan` 0 always true.
bool IsTakenOldEnough(UnixTime taken, std::int32_t olderThan, UnixTime now);

/// The same by the creation time.
bool IsFileOldEnough(const EntryInfo& info, std::int32_t olderThan, UnixTime now);

}  // namespace qarn
