// The mask and the first-character key on names that are not valid UTF-8,
// which only Linux has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mask.h"
#include "name_keys.h"

namespace qarn {
namespace {

TEST(Mask, BytesThatAreNotUtf8MatchOnlyThemselves) {
  struct Case {
    std::string mask;
    std::string name;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"\xFF*",
       "\xFF"
       "abc",
       true},
      {"\xFE*",
       "\xFF"
       "abc",
       false},
      {"?abc",
       "\xFF"
       "abc",
       true},
      {"\xC3*", "\xC3\xA9", false},  // a lead byte is not the character it begins
      {"*.txt", "\xFF.TXT", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mask(c.mask).Matches(c.name), c.matches) << c.mask << " vs " << c.name;
  }
}

TEST(FirstCharacter, TakesTheWholeUtf8CharacterOrOneInvalidByte) {
  struct Case {
    std::string name;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9"},
      {"\xE6\x97\xA5\xE8\xA8\x98", "\xE6\x97\xA5"},
      {"\xF0\x9F\x93\xB7 photo", "\xF0\x9F\x93\xB7"},
      {"\xFF\xFE", "\xFF"},
      {"\xC3(", "\xC3"},          // a lead byte without its continuation
      {"\xE0\x80\x80x", "\xE0"},  // an overlong form
  };
  for (const Case& c : cases) EXPECT_EQ(FirstCharacterKey(c.name), c.key);
}

}  // namespace
}  // namespace qarn
