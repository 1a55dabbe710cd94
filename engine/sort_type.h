// The sort types and the texts that belong to each.
#pragma once

#include <optional>
#include <string_view>

namespace qarn {

/// The value is the window code: the sort type box index plus one.
enum class SortType {
  None = 0,
  DateModified = 1,
  Extension = 2,
  FirstCharacter = 3,
  YearModified = 4,
  YearMonthModified = 5,
  DateCreated = 6,
  YearCreated = 7,
  YearMonthCreated = 8,
  DateTaken = 9,
  YearTaken = 10,
  YearMonthTaken = 11,
};

/// How many sort types there are: the window codes run from 1 to this.
inline constexpr int kSortTypeCount = 11;

struct SortTypeInfo {
  SortType type;
  std::string_view windowItem;     // item of the window's sort type box
  std::string_view consoleSwitch;  // "-md", "-t", ...
  std::string_view windowStart;    // start-line text in the windowed program
  std::string_view consoleStart;   // start-line text in the console program
};

/// The row of a sort type; `type` must not be None.
const SortTypeInfo& Info(SortType type);

/// The sort type named by a console switch, compared exactly.
std::optional<SortType> SortTypeFromSwitch(std::string_view consoleSwitch);

/// True for the nine sort types whose key is a date.
bool IsDateMode(SortType type);

/// True for the three sort types that read the creation time.
bool UsesCreationTime(SortType type);

/// True for the three sort types that read the date a picture or video was
/// taken (and the modification time of a file that tells none).
bool UsesTakenDate(SortType type);

}  // namespace qarn
