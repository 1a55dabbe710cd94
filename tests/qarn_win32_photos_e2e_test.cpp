// Qarn.exe's sort types by date taken on the pictures and videos that
// tests/support/make_photos.sh made on Linux, keyed as tests/photo_dates.txt
// says (its Windows column where there is one), as the Linux test reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "photo_table.h"
#include "run_program_win32.h"
#include "temp_folder_win32.h"

namespace qarn {
namespace {

using testing::PhotoRow;
using testing::ProgramResult;
using testing::TempFolder;

// Empty stands for an unset or empty variable and for a path too long: GetEnvironmentVariableW
// returns 0 on failure, and the size it needs when the buffer is too small, so a length of
// MAX_PATH or more means that the path was not stored.
std::wstring Photos() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"QARN_PHOTOS", path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

ProgramResult Qarn(const std::wstring& arguments) {
  return testing::RunProgram(testing::ProgramBesideThis(L"Qarn.exe"), arguments);
}

// Widens byte by byte, which is right for ASCII names only: a UTF-8 letter of two bytes would
// become two wrong characters.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The name of the subfolder a row's file must land in. The month is not padded: year 2019 and
// month 7 give "2019" for -py and "2019-7" for -pm.
std::wstring Key(const std::wstring& sortSwitch, const PhotoRow& row) {
  if (sortSwitch == L"-py") return std::to_wstring(row.year);
  if (sortSwitch == L"-pm") return std::to_wstring(row.year) + L"-" + std::to_wstring(row.month);
  // The user's short date, as -md writes it.
  const SYSTEMTIME date{static_cast<WORD>(row.year),
                        static_cast<WORD>(row.month),
                        0,
                        static_cast<WORD>(row.day),
                        12,
                        0,
                        0,
                        0};
  wchar_t text[80];
  GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, text, 80, nullptr);
  std::wstring key = text;
  // A slash can't stand in a folder's name: 7/4/2019 becomes 7-4-2019, while a date written with
  // dots stays as it is.
  std::replace(key.begin(), key.end(), L'/', L'-');
  return key;
}

// The test files in a folder of the test's own; CopyFileW keeps their
// modification time, unless `now` is given.
std::vector<PhotoRow> CopyPhotos(const TempFolder& dir, long long now = -1) {
  std::vector<PhotoRow> rows =
      testing::ReadPhotoTable(std::filesystem::path(Photos() + L"\\photo_dates.txt"), true);
  for (const PhotoRow& row : rows) {
    const std::wstring name = Wide(row.name);
    // TRUE refuses to overwrite, so a name listed twice fails here. EXPECT, since ASSERT can't be
    // used in a function that returns a value.
    EXPECT_TRUE(CopyFileW((Photos() + L"\\files\\" + name).c_str(), (dir / name).c_str(), TRUE))
        << row.name;
    // Only after the copy, which would otherwise put the source's modification time back.
    if (now != -1) dir.SetTimes(name, now);
  }
  return rows;
}

long long NowUnix() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // FILETIME counts steps of 100 ns since 1601 in two halves; the high one is widened before the
  // shift, which would be undefined on 32 bits.
  const unsigned long long ticks =
      (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // 10,000,000 steps make a second, and 11,644,473,600 seconds lie between 1601 and 1970:
  // 116444736000000000 ticks give 0.
  return static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
}

TEST(QarnExePhotos, EachSortTypePutsEachFileWhereTheTableSays) {
  if (Photos().empty()) GTEST_SKIP() << "the test pictures were not made (run through ctest)";
  for (const std::wstring sortSwitch : {L"-pd", L"-py", L"-pm"}) {
    // A fresh folder for each switch, as the run before has moved its files into subfolders.
    TempFolder dir;
    const std::vector<PhotoRow> rows = CopyPhotos(dir);
    // With an empty table the loop below would check nothing and pass.
    ASSERT_GE(rows.size(), 20u);

    const ProgramResult result = Qarn(L"\"" + dir.path() + L"\" * " + sortSwitch + L" 0");

    EXPECT_EQ(result.exitCode, 0u) << result.err;
    const std::set<std::wstring> tree = dir.Tree();
    for (const PhotoRow& row : rows) {
      const std::wstring where = Key(sortSwitch, row) + L"\\" + Wide(row.name);
      EXPECT_TRUE(tree.count(where)) << row.name << " by " << result.out;
    }
  }
}

TEST(QarnExePhotos, ThePreviewMovesNothingAndTheAgeCountsFromTheDateTaken) {
  if (Photos().empty()) GTEST_SKIP() << "the test pictures were not made (run through ctest)";
  TempFolder dir;
  // Every copy is stamped with the present time, so an age of 365 days can come only from the date
  // taken.
  const std::vector<PhotoRow> rows = CopyPhotos(dir, NowUnix());
  const std::set<std::wstring> before = dir.Tree();

  const ProgramResult preview = Qarn(L"--dry-run \"" + dir.path() + L"\" * -py 365");
  EXPECT_EQ(preview.exitCode, 0u) << preview.err;
  EXPECT_EQ(dir.Tree(), before);
  // Kept until the real run is over: the loop at the end holds the preview's lines against the
  // same rows as the moves.
  const std::vector<std::string> lines = preview.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Processing, sort by file year taken *...");

  // Copied now, every file is new by its modification time: only those that
  // tell an old date taken are old enough.
  const ProgramResult result = Qarn(L"\"" + dir.path() + L"\" * -py 365");
  EXPECT_EQ(result.exitCode, 0u) << result.err;
  const std::set<std::wstring> tree = dir.Tree();
  for (const PhotoRow& row : rows) {
    // A row without a date taken counts as new and stays in the top folder under its own name.
    const std::wstring where =
        row.taken ? Key(L"-py", row) + L"\\" + Wide(row.name) : Wide(row.name);
    EXPECT_TRUE(tree.count(where)) << row.name;
    const std::string line = "file: " + row.name + " would move to: ";
    // Matches only at a line's start and counts exactly, so a move announced twice fails as a
    // missing one does.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.rfind(line, 0) == 0; }),
              row.taken ? 1 : 0)
        << row.name;
  }
}

}  // namespace
}  // namespace qarn
