#include "qarn.h"

#include <gtest/gtest.h>

#include "fake_file_system.h"

namespace qarn {
namespace {

class RecordingOutput final : public ConsoleOutput {
 public:
  std::vector<Text> out;
  std::vector<Text> err;
  bool flushedBeforeError = false;
  int flushes = 0;
  void Line(const Text& line) override { out.push_back(line); }
  void Flush() override { ++flushes; }
  void Error(const Text& line) override {
    flushedBeforeError = flushes > 0;
    err.push_back(line);
  }
};

TEST(RunQarn, ExitCodesTellWhatHappened) {
  const Text folder = QARN_T("/inbox");
  struct Case {
    const char* what;
    std::vector<Text> args;
    bool blockMove;
    bool danglingLink;
    int exitCode;
    Text lastOut;
    Text error;
  };
  const std::vector<Case> cases = {
      {"banner", {}, false, false, 0, Text(64, QARN_T('#')), {}},
      {"help", {QARN_T("--help")}, false, false, 0, Text(64, QARN_T('#')), {}},
      {"version", {QARN_T("--version")}, false, false, 0, QARN_T("qarn 1.3.0"), {}},
      {"refused", {folder}, false, false, 2, QARN_T("Error, Not enough parameters"), {}},
      {"all moved", {folder, QARN_T("*.*"), QARN_T("-t"), QARN_T("0")}, false, false, 0,
       QARN_T("Finished !"), {}},
      {"one not moved", {folder, QARN_T("*.*"), QARN_T("-t"), QARN_T("0")}, true, false, 3,
       QARN_T("Finished !"), {}},
      {"age too large", {folder, QARN_T("*.*"), QARN_T("-t"), QARN_T("2147483648")}, false, false,
       1, {}, QARN_T("qarn: error: '2147483648' is not a valid integer value")},
      {"time unreadable", {folder, QARN_T("*.*"), QARN_T("-t"), QARN_T("1")}, false, true, 1,
       {},
       QARN_T("qarn: error: Invalid argument to date encode (reading the modification time of "
              "/inbox") + Text(1, kSeparator) + QARN_T("zz-link: No such file or directory)")},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs(folder);
    fs.Add(QARN_T("a.txt"), {FakeFileSystem::Kind::File, {0, 0}, {0, 0}, QARN_T("a")});
    if (c.danglingLink) fs.Add(QARN_T("zz-link"), {FakeFileSystem::Kind::DanglingLink, {}, {}, {}});
    if (c.blockMove) fs.FailMove(QARN_T("a.txt"), Status::AccessDenied, QARN_T("Permission denied"));
    FakeClock clock;
    clock.now = {1700000000, 0};
    const DateSettings dates;
    const ConsoleEnvironment env{fs, clock, dates, QARN_T("/opt/quarrin"), QARN_T("qarn")};
    RecordingOutput output;

    EXPECT_EQ(RunQarn(c.args, env, output), c.exitCode) << c.what;
    if (!c.lastOut.empty()) {
      ASSERT_FALSE(output.out.empty()) << c.what;
      EXPECT_EQ(output.out.back(), c.lastOut) << c.what;
    }
    if (c.error.empty()) {
      EXPECT_TRUE(output.err.empty()) << c.what;
    } else {
      EXPECT_EQ(output.err, std::vector<Text>{c.error}) << c.what;
      EXPECT_TRUE(output.flushedBeforeError) << c.what;
    }
    // Only the unexpected error of a run ends it without its finish line.
    const bool touched = !fs.At(QARN_T("a.txt"));
    EXPECT_EQ(touched, (c.exitCode == 0 && c.args.size() == 4) || c.danglingLink) << c.what;
  }
}

}  // namespace
}  // namespace qarn
