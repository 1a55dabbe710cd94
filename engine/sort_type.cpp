/*
 * Holds one constant table with a row of texts per sort type, and answers questions about sort
 * types. A switch is turned into a type by scanning the rows, and a type into its row by using its
 * window code as an index, so the rows must stay in enum order without gaps. The date questions
 * are answered from the enum value alone and never touch the table, so a new type has to be
 * considered in each of them separately.
 */
#include "sort_type.h"

#include <array>
#include <cassert>

namespace qarn {

namespace {

// In window-code order; the start texts end with one blank before the mask.
// The odd spellings ("extention", the lower-case "sort by file year.month
// created") are kept on purpose: scripts and users match these texts as the
// programs have always written them. Do not correct them.
constexpr std::array<SortTypeInfo, kSortTypeCount> kSortTypes = {{
    {SortType::DateModified, "Sort by file date modified", "-md",
     "Processing, sort by file date modified ", "Processing, sort by file modification date "},
    {SortType::Extension, "Sort by file name extension", "-t",
     "Processing, sort by file extention ", "Processing, sort by file extention "},
    {SortType::FirstCharacter, "Sort by file name first character", "-a",
     "Processing, sort by first character ", "Processing, sort by first character "},
    {SortType::YearModified, "Sort by file year modified", "-my",
     "Processing, sort by file modified year ", "Processing, sort by file modification year "},
    {SortType::YearMonthModified, "Sort by file year.month modified", "-mm",
     "Processing, sort by file year.month modified ",
     "Processing, sort by file modification year.month "},
    {SortType::DateCreated, "Sort by file date created", "-cd",
     "Processing, sort by file date created ", "Processing, sort by file creation date "},
    {SortType::YearCreated, "Sort by file year created", "-cy",
     "Processing, sort by file created year ", "Processing, sort by file creation year "},
    {SortType::YearMonthCreated, "sort by file year.month created", "-cm",
     "Processing, sort by file year.month created ",
     "Processing, sort by file creation year.month "},
    {SortType::DateTaken, "Sort by file date taken", "-pd", "Processing, sort by file date taken ",
     "Processing, sort by file date taken "},
    {SortType::YearTaken, "Sort by file year taken", "-py", "Processing, sort by file taken year ",
     "Processing, sort by file year taken "},
    {SortType::YearMonthTaken, "Sort by file year.month taken", "-pm",
     "Processing, sort by file year.month taken ", "Processing, sort by file year.month taken "},
}};

}  // namespace

// The row comes back by reference into the constant table, so it stays valid for the whole run of
// the program and need not be copied.
const SortTypeInfo& Info(SortType type) {
  int code = static_cast<int>(type);
  assert(code >= 1 && code <= kSortTypeCount);
  // Codes start at 1 and array positions at 0: YearModified is 4 and sits at position 3. None,
  // code 0, would fall before the first row, so callers rule it out first.
  return kSortTypes[static_cast<std::size_t>(code - 1)];
}

// SortType::None has no row and so cannot come out of here; an unknown switch gives an empty
// optional instead. Letter case counts: "-my" gives YearModified, "-MY" gives nothing.
std::optional<SortType> SortTypeFromSwitch(std::string_view consoleSwitch) {
  for (const SortTypeInfo& row : kSortTypes) {
    if (row.consoleSwitch == consoleSwitch) return row.type;
  }
  return std::nullopt;
}

// Written as an exclusion: a sort type added to the enum counts as a date type until it is named
// here.
bool IsDateMode(SortType type) {
  return type != SortType::None && type != SortType::Extension && type != SortType::FirstCharacter;
}

// For a date type, false here does not yet mean the modification time: the taken types also answer
// false and are told apart by UsesTakenDate.
bool UsesCreationTime(SortType type) {
  return type == SortType::DateCreated || type == SortType::YearCreated ||
         type == SortType::YearMonthCreated;
}

}  // namespace qarn

namespace qarn {

bool UsesTakenDate(SortType type) {
  return type == SortType::DateTaken || type == SortType::YearTaken ||
         type == SortType::YearMonthTaken;
}

}  // namespace qarn
