#include <gtest/gtest.h>

#include "name_keys.h"

namespace qarn {
namespace {

TEST(FirstCharacterKey, AWholeCharacterBeyondTheBasicPlaneIsTwoUnits) {
  struct Case {
    Text name;
    Text key;
  };
  const std::vector<Case> cases = {
      {L"", L""},
      {L"Report.PDF", L"R"},
      {L"\u00e9t\u00e9.txt", L"\u00e9"},
      {L"\U0001F600 smile.png", L"\U0001F600"},
      {L"\U00020000x", L"\U00020000"},
      // A lone surrogate, which a Windows name may hold, is one character.
      {Text(1, wchar_t(0xD83D)) + L"x", Text(1, wchar_t(0xD83D))},
      {Text(1, wchar_t(0xDE00)) + L"x", Text(1, wchar_t(0xDE00))},
      {Text(1, wchar_t(0xD83D)), Text(1, wchar_t(0xD83D))},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstCharacterKey(c.name), c.key) << c.name.size();
}

}  // namespace
}  // namespace qarn
