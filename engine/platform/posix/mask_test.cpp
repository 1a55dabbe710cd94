#include "mask.h"

#include <gtest/gtest.h>

#include <string>

#include "name_keys.h"
#include "text.h"

namespace qarn {
namespace {

TEST(Mask, FollowsTheFourWildcardRules) {
  struct Case {
    std::string mask;
    std::string name;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"*.*", "README", true},
      {"*.*", ".profile", true},
      {"*", "README", true},
      {"", "README", false},
      {"*.txt", "a.txt", true},
      {"*.txt", "a.TXT", true},
      {"*.TXT", "a.txt.bak", false},
      {"*.txt", "txt", false},
      {"a*", "a", true},
      {"*a*b", "xxaxxb", true},
      {"*a*b", "xxaxxbc", false},
      {"?.jpg", "a.jpg", true},
      {"?.jpg", "ab.jpg", false},
      {"IMG_????.*", "img_0042.JPG", true},
      {"*.*.*", "a.b", false},
      {"report", "Report", true},
      // Letter case is ignored beyond ASCII, and "?" takes one whole character.
      {"ÄRGER*", "ärger.txt", true},
      {"\xC3\x89T\xC3\x89.*", "\xC3\xA9t\xC3\xA9.png", true},  // ÉTÉ vs été
      {"?.txt", "\xC3\xA9.txt", true},
      {"?.txt", "\xF0\x9F\x93\xB7.txt", true},  // a character beyond the BMP
      // Bytes that are not valid UTF-8 match only themselves.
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
      {"\xC3*", "\xC3\xA9", false},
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
