// The sort types by date taken on real pictures and videos, made by
// tests/support/make_photos.sh (a ctest fixture) with the keys of
// tests/photo_dates.txt, which the test under wine reads too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "photo_table.h"
#include "run_program.h"
#include "temp_folder.h"

namespace qarn {
namespace {

using testing::PhotoRow;
using testing::ProgramResult;
using testing::RunProgram;
using testing::TempFolder;

// The date every test file was modified: 2023-08-20 12:00 UTC.
constexpr long long kModified = 1692532800;

std::filesystem::path Photos() {
  const char* folder = std::getenv("QARN_PHOTOS");
  return folder != nullptr ? folder : "";
}

ProgramResult Qarn(const std::vector<std::string>& args) {
  return RunProgram(QARN_BINARY, args, {"TZ=UTC", "LC_ALL=", "LC_TIME=C", "LANG=C"});
}

std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

std::string Key(const std::string& sortSwitch, const PhotoRow& row) {
  if (sortSwitch == "-py") return std::to_string(row.year);
  if (sortSwitch == "-pm") return std::to_string(row.year) + "-" + std::to_string(row.month);
  // The C locale's short date, "%m/%d/%y".
  return TwoDigits(row.month) + "-" + TwoDigits(row.day) + "-" + TwoDigits(row.year % 100);
}

// The test files in a folder of the test's own, as they were made.
std::vector<PhotoRow> CopyPhotos(const TempFolder& dir, bool keepTimes) {
  std::vector<PhotoRow> rows = testing::ReadPhotoTable(Photos() / "photo_dates.txt", false);
  for (const PhotoRow& row : rows) {
    std::filesystem::copy_file(Photos() / "files" / row.name, dir / row.name);
    if (keepTimes) dir.SetModified(row.name, kModified);
  }
  return rows;
}

TEST(QarnPhotos, EachSortTypePutsEachFileWhereTheTableSays) {
  if (Photos().empty()) GTEST_SKIP() << "the test pictures were not made (run through ctest)";
  for (const std::string sortSwitch : {"-pd", "-py", "-pm"}) {
    TempFolder dir;
    const std::vector<PhotoRow> rows = CopyPhotos(dir, true);
    ASSERT_GE(rows.size(), 20u);

    const ProgramResult result = Qarn({dir.path(), "*", sortSwitch, "0"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    for (const PhotoRow& row : rows) {
      EXPECT_TRUE(dir.Exists(Key(sortSwitch, row) + "/" + row.name))
          << sortSwitch << " " << row.name << " in " << Key(sortSwitch, row) << "\n"
          << result.out;
    }
  }
}

TEST(QarnPhotos, ThePreviewForetellsTheKeysAndMovesNothing) {
  if (Photos().empty()) GTEST_SKIP() << "the test pictures were not made (run through ctest)";
  TempFolder dir;
  const std::vector<PhotoRow> rows = CopyPhotos(dir, true);
  const auto before = dir.Tree();

  const ProgramResult result = Qarn({"--dry-run", dir.path(), "*", "-pm", "0"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(dir.Tree(), before);
  const std::vector<std::string> lines = result.Lines();
  ASSERT_EQ(lines.size(), rows.size() + 2);
  EXPECT_EQ(lines.front(), "Processing, sort by file year.month taken *...");
  for (const PhotoRow& row : rows) {
    const std::string line =
        "file: " + row.name + " would move to: " + dir.path() + "/" + Key("-pm", row) + "/";
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
}

// Copied now, every file is new by its modification time: only those that
// tell an old date taken are old enough.
TEST(QarnPhotos, TheAgeLimitCountsFromTheDateTaken) {
  if (Photos().empty()) GTEST_SKIP() << "the test pictures were not made (run through ctest)";
  TempFolder dir;
  const std::vector<PhotoRow> rows = CopyPhotos(dir, false);

  const ProgramResult result = Qarn({dir.path(), "*", "-py", "365"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  for (const PhotoRow& row : rows) {
    const std::string where = row.taken ? Key("-py", row) + "/" + row.name : row.name;
    EXPECT_TRUE(dir.Exists(where)) << row.name << " at " << where;
  }
}

}  // namespace
}  // namespace qarn
