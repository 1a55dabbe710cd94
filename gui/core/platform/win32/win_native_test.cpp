/*
 * Tests the Windows file and text functions on real files, mostly through the ini functions: a
 * read-only file is left alone, and names and values outside ASCII survive a round trip.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "ini_file.h"
#include "native.h"
#include "scratch_folder.h"

namespace qarn::gui {
namespace {

using testing::ScratchFolder;

TEST(WinReplaceFile, LeavesAReadOnlySettingsFileAsItIs) {
  ScratchFolder dir;
  dir.Write("Settings.ini", "[Settings]\r\nmask=*.txt\r\n");
  const std::wstring file = dir / "Settings.ini";
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  const IniWriteResult result = WriteIniString(file, L"Settings", L"mask", L"*.jpg");
  EXPECT_EQ(result.message, L"Unable to write to " + file);
  EXPECT_EQ(dir.Read("Settings.ini"), "[Settings]\r\nmask=*.txt\r\n");
  // Windows refuses to delete a file that is still read-only.
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WinText, NamesAndValuesOutsideAsciiGoThroughWideCalls) {
  ScratchFolder dir;
  const std::wstring file = dir / L"R\u00E9glages \u65E5\u672C.ini";
  // The last character, U+1F600, takes two wchar_t units here and four UTF-8 bytes in the file.
  const std::wstring folder = L"C:\\Fotos\\\u00C5r \U0001F600";
  ASSERT_TRUE(WriteIniString(file, L"Settings", L"folder", folder).ok());
  // Section and key are asked for in another letter case than they were written in.
  EXPECT_EQ(ReadIniString(file, L"settings", L"FOLDER", L""), folder);
  EXPECT_EQ(dir.Read(L"R\u00E9glages \u65E5\u672C.ini"),
            "[Settings]\r\nfolder=C:\\Fotos\\\xC3\x85r \xF0\x9F\x98\x80\r\n");
}

TEST(WinText, TheCurrentProgramIsThisTestExecutable) {
  const std::wstring path = CurrentProgramPath();
  ASSERT_GT(path.size(), 4u);
  EXPECT_EQ(path.substr(path.size() - 4), L".exe");
  EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace qarn::gui
