#include "process_win32.h"

#include <gtest/gtest.h>

#include "qarn_process.h"

namespace qarn {
namespace {

TEST(ProgramFolderOf, KeepsTheBackslashOnlyWhereItStandsForARoot) {
  const std::vector<std::pair<Text, Text>> cases = {
      {L"C:\\Tools\\Qarn.exe", L"C:\\Tools"},
      {L"C:\\Qarn.exe", L"C:\\"},
      {L"\\\\srv\\share\\Qarn.exe", L"\\\\srv\\share"},
      {L"\\\\?\\C:\\Tools\\Qarn.exe", L"\\\\?\\C:\\Tools"},
      {L"\\Qarn.exe", L"\\"},
      {L"C:Qarn.exe", L"C:"},
      {L"Qarn.exe", L""},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(ProgramFolderOf(path), folder) << path.size();
}

TEST(Encode, ReplacesWhatTheCodePageCannotShowByItsDefaultCharacter) {
  struct Case {
    const char* what;
    Text text;
    unsigned codePage;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"ANSI Latin 1", L"caf\u00e9.txt", 1252, "caf\xE9.txt"},
      // No look-alike: a macron a is no plain a.
      {"ANSI Latin 1, a letter it lacks", L"\u0101b", 1252, "?b"},
      {"OEM United States", L"caf\u00e9", 437, "caf\x82"},
      {"UTF-8 takes every character", L"\u0101\U0001F600", 65001, "\xC4\x81\xF0\x9F\x98\x80"},
      {"line ends kept", L"a\r\n", 1252, "a\r\n"},
      {"empty", L"", 1252, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.text, c.codePage), c.bytes) << c.what;
}

}  // namespace
}  // namespace qarn
