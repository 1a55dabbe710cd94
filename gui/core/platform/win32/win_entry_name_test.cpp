/*
 * Runs NameRefusal over a table of names and compares the whole refusal text, where an empty one
 * means that the name is accepted. The empty name expects the message about dots, since a test
 * that all characters are dots holds for no characters too.
 */
#include <gtest/gtest.h>

#include "entry_name.h"

namespace qarn::gui {
namespace {

TEST(WinNameRefusal, RefusesWhatExplorerRefuses) {
  const std::wstring characters =
      L"A file name can't contain any of the following characters:\n\r\\ / : * ? \" < > |";
  const std::wstring dots = L"A file name can't be empty or only dots.";
  struct Case {
    std::wstring name;
    std::wstring refusal;
  };
  const Case cases[] = {
      {L"renamed.txt", L""},
      {L".profile", L""},
      {L"a..b", L""},
      {L"Caf\u00E9 \U0001F600.txt", L""},
      {L"jpg\\renamed.txt", characters},
      {L"..\\escaped.txt", characters},
      {L"a/b", characters},
      {L"C:x", characters},
      {L"a*", characters},
      {L"a?", characters},
      {L"\"a\"", characters},
      {L"<a>", characters},
      {L"a|b", characters},
      {L"", dots},
      {L".", dots},
      {L"..", dots},
      {L"...", dots},
  };
  for (const Case& c : cases) {
    // The printed name tells which case failed, as they all share this check.
    EXPECT_EQ(NameRefusal(c.name), c.refusal) << testing::PrintToString(c.name);
  }
}

}  // namespace
}  // namespace qarn::gui
