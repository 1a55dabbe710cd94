/*
 * Checks reading and writing of single keys against files in a ScratchFolder, comparing whole file
 * contents byte for byte. WriteAll saves five keys through five separate WriteIniString calls, so
 * each call after the first has to find and extend what the one before left on disk. The last two
 * tests cover missing values and writes that fail.
 */
#include "ini_file.h"

#include <gtest/gtest.h>

#include "native.h"
#include "scratch_folder.h"
#include "unicode.h"

namespace qarn::gui {
namespace {

using testing::ScratchFolder;

const Text kSection = QARN_T("Settings");

// The five keys as the window writes them, in their order.
IniWriteResult WriteAll(const Text& file, const Text& folder) {
  // The order shows in the result: a key the file lacks goes after the section's last key, so new
  // keys end up in the order of this list.
  const std::pair<const TChar*, Text> keys[] = {{QARN_T("folder"), folder},
                                                {QARN_T("mask"), QARN_T("*.jpg")},
                                                {QARN_T("sortingby"), QARN_T("4")},
                                                {QARN_T("useage"), QARN_T("1")},
                                                {QARN_T("olderthan"), QARN_T("30")}};
  for (const auto& [key, value] : keys) {
    IniWriteResult result = WriteIniString(file, kSection, key, value);
    // The first failure ends the run; keys before it are already on disk, those after it are not
    // tried.
    if (!result.ok()) return result;
  }
  return {};
}

TEST(IniFile, WritesANewFileAsUtf8WithTheFiveKeysInOrder) {
  ScratchFolder dir;
  const Text file = dir / "Settings.ini";
  ASSERT_TRUE(WriteAll(file, QARN_T("C:\\Photos\\Inbox \u00C5")).ok());
  const std::string nl = EncodeUtf8(NativeLineEnding());
  // The section header comes from the first write, the other four only add a line. U+00C5 is
  // stored as the two bytes C3 85, and no byte-order mark stands before "[".
  EXPECT_EQ(dir.Read("Settings.ini"), "[Settings]" + nl + "folder=C:\\Photos\\Inbox \xC3\x85" + nl +
                                          "mask=*.jpg" + nl + "sortingby=4" + nl + "useage=1" + nl +
                                          "olderthan=30" + nl);
  EXPECT_EQ(ReadIniString(file, QARN_T("SETTINGS"), QARN_T("Folder"), QARN_T("")),
            QARN_T("C:\\Photos\\Inbox \u00C5"));
  // Nothing is left beside it.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"Settings.ini"});
}

TEST(IniFile, SavingOverAnEarlierFileKeepsItsOtherLinesAndEncoding) {
  ScratchFolder dir;
  struct Case {
    std::string name, before, after;
  };
  const std::string le = "\xFF\xFE";
  // Puts a zero byte after each character, which is UTF-16 little endian for ASCII only: "k"
  // becomes 6B 00. The mark is not included, so the cases put it in front.
  const auto utf16 = [](std::string_view ascii) {
    std::string bytes;
    for (char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
  };
  // In the first case "folder" in [Other] does not count for [settings], so a new line goes after
  // "extra=1", the section's last key, and before the blank line. "Mask" is changed where it
  // stands and keeps its spelling. The remaining keys follow "folder" one by one.
  const std::vector<Case> cases = {
      {"utf8.ini", "; kept\r\n[Other]\r\nfolder=x\r\n[settings]\r\nMask=*.txt\r\nextra=1\r\n\r\n",
       "; kept\r\n[Other]\r\nfolder=x\r\n[settings]\r\nMask=*.jpg\r\nextra=1\r\nfolder=/new\r\n"
       "sortingby=4\r\nuseage=1\r\nolderthan=30\r\n\r\n"},
      {"utf16.ini", le + utf16("[Settings]\r\nmask=1\r\n"),
       le + utf16("[Settings]\r\nmask=*.jpg\r\nfolder=/new\r\nsortingby=4\r\nuseage=1\r\n"
                  "olderthan=30\r\n")},
  };
  for (const Case& c : cases) {
    dir.Write(c.name, c.before);
    ASSERT_TRUE(WriteAll(dir / c.name, QARN_T("/new")).ok()) << c.name;
    EXPECT_EQ(dir.Read(c.name), c.after) << c.name;
  }
}

TEST(IniFile, ReadsTheDefaultForWhatIsMissing) {
  ScratchFolder dir;
  dir.Write("other.ini", "[Other]\nmask=x\n");
  dir.Write("empty-value.ini", "[Settings]\nmask=\n");
  struct Case {
    Text file, expected;
  };
  // Only the last but one finds its key, so it alone expects the empty text.
  const std::vector<Case> cases = {
      {dir / "missing.ini", QARN_T("*.*")}, {dir / "no-folder/missing.ini", QARN_T("*.*")},
      {dir / "other.ini", QARN_T("*.*")},   {dir / "empty-value.ini", QARN_T("")},
      {dir.path().native(), QARN_T("*.*")},  // a folder, which cannot be read as a file
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadIniString(c.file, kSection, QARN_T("mask"), QARN_T("*.*")), c.expected);
  }
}

TEST(IniFile, AFailedWriteNamesTheFileAndKeepsTheKeysWrittenBefore) {
  ScratchFolder dir;
  const Text file = dir / "Settings.ini";
  ASSERT_TRUE(WriteIniString(file, kSection, QARN_T("folder"), QARN_T("/a")).ok());
  ASSERT_TRUE(WriteIniString(file, kSection, QARN_T("mask"), QARN_T("*.jpg")).ok());
  const std::string before = dir.Read("Settings.ini");

  // Written as it is, the line break would put "[Evil]" on a line of its own, where it would read
  // as a section header. Set refuses the value before the file is replaced.
  const IniWriteResult refused =
      WriteIniString(file, kSection, QARN_T("sortingby"), QARN_T("1\n[Evil]"));
  EXPECT_EQ(refused.message, QARN_T("Unable to write to ") + file);
  EXPECT_EQ(dir.Read("Settings.ini"), before);

  struct Case {
    Text file;
  };
  // A path through a folder that does not exist reads as Missing, not Failed, so that write gets
  // as far as ReplaceFileBytes and must fail there.
  const std::vector<Case> cases = {{dir / "no-folder/Settings.ini"}, {dir.path().native()}};
  for (const Case& c : cases) {
    const IniWriteResult failed = WriteIniString(c.file, kSection, QARN_T("mask"), QARN_T("x"));
    EXPECT_EQ(failed.message, QARN_T("Unable to write to ") + c.file);
    EXPECT_FALSE(failed.reason.empty());
  }
  // The failed writes may neither create "no-folder" nor leave a temporary file behind.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"Settings.ini"});
  EXPECT_EQ(ReadIniString(file, kSection, QARN_T("mask"), QARN_T("")), QARN_T("*.jpg"));
}

}  // namespace
}  // namespace qarn::gui
