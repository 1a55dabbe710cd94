// The mask on names that only Windows has: lone surrogates.
#include <gtest/gtest.h>

#include <vector>

#include "mask.h"
#include "text.h"

namespace qarn {
namespace {

TEST(Mask, ALoneSurrogateIsACharacterOfItsOwn) {
  struct Case {
    Text mask;
    Text name;
    bool matches;
  };
  const std::vector<Case> cases = {
      {L"?.txt", Text(1, wchar_t{0xD800}) + L".txt", true},
      {L"?.txt", Text(1, wchar_t{0xDC00}) + L".txt", true},
      {Text(1, wchar_t{0xD800}) + L"*", Text(1, wchar_t{0xDC00}) + L"x", false},
      {L"?x", Text(1, wchar_t{0xD83D}) + Text(1, wchar_t{0xDCF7}) + L"x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Mask(c.mask).Matches(c.name), c.matches);
}

}  // namespace
}  // namespace qarn
