// The console program's date modes and age limit on real folders, under set
// time zones and locales.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include "run_program.h"
#include "temp_folder.h"

namespace qarn {
namespace {

using testing::ProgramResult;
using testing::RunProgram;
using testing::TempFolder;

ProgramResult Qarn(const std::vector<std::string>& args, const std::string& tz,
                   const std::string& lcTime) {
  return RunProgram(QARN_BINARY, args, {"TZ=" + tz, "LC_ALL=", "LC_TIME=" + lcTime, "LANG=C"});
}

// 2012-03-07 10:00 UTC, a day whose date is the same in every zone used here.
constexpr long long kMarch7 = 1331114400;

TEST(QarnDates, ModificationDateKeysFollowTheLocale) {
  struct Case {
    std::string sortSwitch;
    std::string lcTime;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"-md", "C", "03-07-12"},
      {"-md", "de_DE.UTF-8", "07.03.2012"},
      {"-md", "sv_SE.UTF-8", "2012-03-07"},
      {"-md", "en_US.UTF-8", "03-07-2012"},
      {"-my", "de_DE.UTF-8", "2012"},
      {"-mm", "C", "2012-3"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    dir.Write("scan.pdf", "scan", kMarch7);
    const ProgramResult result = Qarn({dir.path(), "*.*", c.sortSwitch, "0"}, "Europe/Berlin",
                                      c.lcTime);
    EXPECT_EQ(result.exitCode, 0) << c.sortSwitch << " " << c.lcTime << result.err;
    EXPECT_EQ(dir.Read(c.key + "/scan.pdf"), "scan") << c.sortSwitch << " " << c.lcTime;
    ASSERT_EQ(result.Lines().size(), 3u);
    EXPECT_EQ(result.Lines()[1], "file: scan.pdf moved to: " + dir.path() + "/" + c.key + "/");
  }
}

TEST(QarnDates, FileTimesBecomeLocalTimeAtTheFilesOwnDate) {
  struct Case {
    const char* what;
    long long mtime;
    std::string tz;
    std::string sortSwitch;
    std::string key;
  };
  const std::vector<Case> cases = {
      // 00:30 summer time on 1 July, whatever the season of the run.
      {"summer time", 1719786600, "Europe/Berlin", "-md", "01.07.2024"},
      {"summer time", 1719786600, "Europe/Berlin", "-mm", "2024-7"},
      {"same moment in UTC", 1719786600, "UTC", "-mm", "2024-6"},
      // Files from before 1980 are ordered like any other.
      {"epoch", 0, "UTC", "-my", "1970"},
      {"epoch west of Greenwich", 0, "America/New_York", "-mm", "1969-12"},
      {"1975", 170000000, "UTC", "-mm", "1975-5"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    dir.Write("photo.jpg", "photo", c.mtime);
    const ProgramResult result =
        Qarn({dir.path(), "*", c.sortSwitch, "0"}, c.tz, "de_DE.UTF-8");
    EXPECT_EQ(result.exitCode, 0) << c.what << result.err;
    EXPECT_EQ(dir.Read(c.key + "/photo.jpg"), "photo") << c.what << "\n" << result.out;
  }
}

TEST(QarnDates, AgeLimitBoundaries) {
  const long long now = time(nullptr);
  const long long day = 86400, margin = 5LL * 60;
  struct Case {
    long long age;
    std::string olderThan;
    bool moved;
  };
  const std::vector<Case> cases = {
      {3 * day + margin, "3", true},
      {3 * day - margin, "3", false},
      {3 * day - margin, "2", true},
      {-3 * day - margin, "3", true},  // ahead of the clock: counted by its distance
      {400 * day, "365", true},
      {10 * day, "0", true},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    dir.Write("a.txt", "a", now - c.age);
    const ProgramResult result = Qarn({dir.path(), "*", "-t", c.olderThan}, "Europe/Berlin", "C");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(dir.Exists("txt/a.txt"), c.moved) << c.age << " >= " << c.olderThan << "?";
    EXPECT_EQ(dir.Exists("a.txt"), !c.moved);
  }
}

// Whether this file system records birth times; where it does not, the
// modification time stands in for the creation time.
bool RecordsBirthTime(const std::string& path) {
  struct statx st;
  return statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &st) == 0 && (st.stx_mask & STATX_BTIME);
}

TEST(QarnDates, CreationModesUseTheBirthTimeInLocalTime) {
  TempFolder dir;
  dir.Write("new.txt", "new", kMarch7);
  const bool birth = RecordsBirthTime(dir / "new.txt");
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  const std::string year = birth ? std::to_string(local.tm_year + 1900) : "2012";

  const ProgramResult result = Qarn({dir.path(), "*", "-cy", "0"}, "UTC", "C");

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(dir.Read(year + "/new.txt"), "new") << result.out;

  // Created just now: not old enough for an age limit of one day, whatever its modification time.
  dir.Write("fresh.txt", "fresh", kMarch7);
  const ProgramResult aged = Qarn({dir.path(), "*", "-cm", "1"}, "UTC", "C");
  EXPECT_EQ(aged.exitCode, 0);
  EXPECT_EQ(dir.Exists("fresh.txt"), birth);
}

TEST(QarnDates, AnUnreadableModificationTimeEndsTheRunWithExitCode1) {
  TempFolder dir;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) dir.Write(name, name, kMarch7);
  dir.Link("nowhere", "dangling");

  const ProgramResult result = Qarn({dir.path(), "*", "-t", "5"}, "UTC", "C");

  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "qarn: error: Invalid argument to date encode (reading the modification "
                        "time of " + dir.path() + "/dangling: No such file or directory)\n");
  // Every line printed is true, the files before the link moved, the rest stayed.
  const std::vector<std::string> lines = result.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back(), "Finished !");
  std::size_t movedCount = 0;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
    const bool reported =
        result.out.find(std::string("file: ") + name + " moved to: " + dir.path() + "/txt/\n") !=
        std::string::npos;
    EXPECT_EQ(dir.Exists(std::string("txt/") + name), reported) << name;
    EXPECT_EQ(dir.Exists(name), !reported) << name;
    movedCount += reported;
  }
  EXPECT_EQ(lines.size(), 1 + movedCount);
  EXPECT_TRUE(dir.Exists("dangling"));

  // Without an age limit no time is read, and the link itself moves.
  const ProgramResult noLimit = Qarn({dir.path(), "*", "-t", "0"}, "UTC", "C");
  EXPECT_EQ(noLimit.exitCode, 0) << noLimit.err;
  EXPECT_TRUE(dir.Exists("noExt/dangling"));
}

TEST(QarnDates, AnUnreadableTimeInADateModeEndsTheRunEvenWithoutAgeLimit) {
  TempFolder dir;
  dir.Link("nowhere", "dangling");
  const ProgramResult byDate = Qarn({dir.path(), "*", "-md", "0"}, "UTC", "C");
  EXPECT_EQ(byDate.exitCode, 1);
  EXPECT_NE(byDate.err.find("Invalid argument to date encode"), std::string::npos);
  // The creation modes read the link's own time, which is always there.
  const ProgramResult byCreation = Qarn({dir.path(), "*", "-cd", "0"}, "UTC", "C");
  EXPECT_EQ(byCreation.exitCode, 0) << byCreation.err;
  EXPECT_FALSE(dir.Exists("dangling"));
}

}  // namespace
}  // namespace qarn
