#include "command_line.h"

#include <gtest/gtest.h>

#include <map>

#include "fake_file_system.h"
#include "quarrin_version.h"

namespace qarn {
namespace {

TEST(IsNumber, DigitsOnly) {
  const std::vector<std::pair<Text, bool>> cases = {
      {QARN_T("0"), true},   {QARN_T("007"), true},  {QARN_T("2147483648"), true},
      {QARN_T(""), false},   {QARN_T("-5"), false},  {QARN_T("+5"), false},
      {QARN_T("5d"), false}, {QARN_T("1.5"), false}, {QARN_T(" 5"), false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(IsNumber(text), expected) << text.size();
}

TEST(ToOlderThan, UpToTheLargest32BitValue) {
  EXPECT_EQ(ToOlderThan(QARN_T("007")), 7);
  EXPECT_EQ(ToOlderThan(QARN_T("2147483647")), 2147483647);
  EXPECT_EQ(ToOlderThan(QARN_T("2147483648")), std::nullopt);
  EXPECT_EQ(ToOlderThan(QARN_T("99999999999999999999999")), std::nullopt);
}

TEST(Banner, TwentyFourLinesOfSixtyFourCharacters) {
  const std::vector<Text>& lines = Banner();
  ASSERT_EQ(lines.size(), 24u);
  for (const Text& line : lines) {
    EXPECT_EQ(line.size(), 64u);
    EXPECT_EQ(line.front(), QARN_T('#'));
    EXPECT_EQ(line.back(), QARN_T('#'));
  }
  const Text title = QARN_T("# Quarrin - v") + AsciiText(QARN_VERSION_SHORT);
  EXPECT_EQ(lines[1], title + Text(63 - title.size(), QARN_T(' ')) + QARN_T("#"));
  EXPECT_EQ(lines[2], QARN_T("# Automaticly orgenaize files from a single folder             #"));
  EXPECT_EQ(lines[5], QARN_T("# Usage: Qarn [FolderPath] [FilesMask] [-SortType] [OlderThan] #"));
  EXPECT_EQ(lines[6], QARN_T("# Example: Qarn c:\\test *.* -md 100                            #"));
  EXPECT_EQ(lines[13], QARN_T("# -cm :sort files into subfolders by year.month created        #"));
  EXPECT_EQ(lines[14], QARN_T("# -pd :sort files into subfolders by date taken                #"));
  EXPECT_EQ(lines[15], QARN_T("# -py :sort files into subfolders by year taken                #"));
  EXPECT_EQ(lines[16], QARN_T("# -pm :sort files into subfolders by year.month taken          #"));
  EXPECT_EQ(lines[17], QARN_T("# -t  :sort files into subfolders by file types                #"));
  EXPECT_EQ(lines[20], QARN_T("# OlderThan: Apply for files older than X days (enter a number)#"));
  EXPECT_EQ(lines[0], Text(64, QARN_T('#')));
  EXPECT_EQ(lines[23], Text(64, QARN_T('#')));
}

TEST(CheckParameters, RefusesInTheFixedOrderWithOneMessage) {
  const Text folder = QARN_T("/data/Inbox");
  const Text program = QARN_T("/opt/Quarrin");
  struct Case {
    std::vector<Text> args;
    Text message;  // empty: every check passes
  };
  const std::vector<Case> cases = {
      {{QARN_T("a")}, QARN_T("Error, Not enough parameters")},
      {{folder, QARN_T("*.*"), QARN_T("-t")}, QARN_T("Error, Not enough parameters")},
      {{folder, QARN_T("*.*"), QARN_T("-t"), QARN_T("0"), QARN_T("x")},
       QARN_T("Error, Too many parameters")},
      {{QARN_T("/missing"), QARN_T("*.*"), QARN_T("-x"), QARN_T("-1")},
       QARN_T("Error, Folder does not exists")},
      {{QARN_T("/OPT/quarrin"), QARN_T("*.*"), QARN_T("-x"), QARN_T("-1")},
       QARN_T("Error, Can't run from target folder")},
      {{folder, QARN_T("*.*"), QARN_T("-MD"), QARN_T("-1")}, QARN_T("Unknown sort type parameter")},
      {{folder, QARN_T("*.*"), QARN_T("md"), QARN_T("0")}, QARN_T("Unknown sort type parameter")},
      {{folder, QARN_T("*.*"), QARN_T("-x"), QARN_T("0")}, QARN_T("Unknown sort type parameter")},
      {{folder, QARN_T("*.*"), QARN_T("-t"), QARN_T("+5")},
       QARN_T("Max age parameter must be a number (file older than X days)")},
      {{folder, QARN_T("*.*"), QARN_T("-t"), QARN_T("5d")},
       QARN_T("Max age parameter must be a number (file older than X days)")},
      {{folder, QARN_T("*.*"), QARN_T("-t"), QARN_T("007")}, {}},
      {{folder, QARN_T(""), QARN_T("-cm"), QARN_T("2147483648")}, {}},
  };
  struct Folders final : FileSystem {
    std::unique_ptr<Folder> OpenFolder(const Text&, OpResult&) override { return nullptr; }
    bool IsDirectory(const Text& path) override {
      return path == QARN_T("/data/Inbox") || path == QARN_T("/OPT/quarrin");
    }
    // Identities are unknown here, so the texts decide (the real file
    // systems' identities are tested with them).
    std::optional<FileIdentity> IdentityOf(const Text&) override { return std::nullopt; }
  } folders;
  for (const Case& c : cases) {
    const CheckOutcome outcome = CheckParameters(c.args, program, folders);
    if (c.message.empty()) {
      EXPECT_TRUE(outcome.lines.empty());
      ASSERT_TRUE(outcome.request);
      EXPECT_EQ(outcome.request->FolderPath, c.args[0]);
      EXPECT_EQ(outcome.request->FilesMask, c.args[1]);
      EXPECT_EQ(outcome.olderThanText, c.args[3]);
    } else {
      EXPECT_EQ(outcome.lines, std::vector<Text>{c.message});
      EXPECT_EQ(outcome.exitCode, 2);
      EXPECT_FALSE(outcome.request);
    }
  }
}

TEST(CheckParameters, TheProgramFolderIsKnownByItsIdentityNotItsSpelling) {
  // Spellings mapped to the folder they name; the program lives in /opt/tools.
  struct Folders final : FileSystem {
    std::map<Text, FileIdentity> ids = {
        {QARN_T("/opt/tools"), {1, 10}},  {QARN_T("."), {1, 10}},
        {QARN_T("/opt/tools/"), {1, 10}}, {QARN_T("/home/me/link"), {1, 10}},
        {QARN_T("/opt/Tools"), {1, 11}},  {QARN_T("/data"), {2, 10}},
    };
    std::unique_ptr<Folder> OpenFolder(const Text&, OpResult&) override { return nullptr; }
    bool IsDirectory(const Text&) override { return true; }
    std::optional<FileIdentity> IdentityOf(const Text& path) override {
      auto it = ids.find(path);
      if (it == ids.end()) return std::nullopt;
      return it->second;
    }
  } folders;
  const Text program = QARN_T("/opt/tools");
  const std::vector<std::pair<Text, bool>> cases = {
      {QARN_T("/opt/tools"), true},
      {QARN_T("."), true},
      {QARN_T("/opt/tools/"), true},
      {QARN_T("/home/me/link"), true},
      {QARN_T("/opt/Tools"), false},  // another folder that only looks alike
      {QARN_T("/data"), false},       // same file number on another device
      // No identity to be had: the texts decide.
      {QARN_T("/OPT/TOOLS"), true},
      {QARN_T("/elsewhere"), false},
  };
  for (const auto& [folder, refused] : cases) {
    const CheckOutcome outcome =
        CheckParameters({folder, QARN_T("*"), QARN_T("-t"), QARN_T("0")}, program, folders);
    EXPECT_EQ(!outcome.request, refused) << folder;
    if (refused) {
      EXPECT_EQ(outcome.lines, std::vector<Text>{QARN_T("Error, Can't run from target folder")});
    }
  }
}

}  // namespace
}  // namespace qarn
