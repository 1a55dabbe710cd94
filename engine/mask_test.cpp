/*
 * Runs a table of mask and name pairs through Mask, building a new one for each row and comparing
 * its Matches result with the expected answer. The rows cover wildcards, whole-name matching and
 * letter case, within ASCII and beyond.
 */
#include "mask.h"

#include <gtest/gtest.h>

#include <vector>

#include "text.h"

namespace qarn {
namespace {

TEST(Mask, FollowsTheFourWildcardRules) {
  struct Case {
    // Mask first, then name: both are Text, so a swapped row would still compile.
    Text mask;
    Text name;
    bool matches;
  };
  // "*.*" takes "README", which has no dot, yet "*.*.*" refuses "a.b", whose one dot cannot serve
  // the mask's two.
  const std::vector<Case> cases = {
      {QARN_T("*.*"), QARN_T("README"), true},
      {QARN_T("*.*"), QARN_T(".profile"), true},
      {QARN_T("*"), QARN_T("README"), true},
      {QARN_T(""), QARN_T("README"), false},
      {QARN_T("*.txt"), QARN_T("a.txt"), true},
      {QARN_T("*.txt"), QARN_T("a.TXT"), true},
      {QARN_T("*.TXT"), QARN_T("a.txt.bak"), false},
      {QARN_T("*.txt"), QARN_T("a.txtx"), false},
      {QARN_T("*.txt"), QARN_T("txt"), false},
      {QARN_T("*."), QARN_T("README"), false},
      {QARN_T("a*"), QARN_T("a"), true},
      {QARN_T("*a*b"), QARN_T("xxaxxb"), true},
      {QARN_T("*a*b"), QARN_T("xxaxxbc"), false},
      {QARN_T("?.jpg"), QARN_T("a.jpg"), true},
      {QARN_T("?.jpg"), QARN_T("ab.jpg"), false},
      {QARN_T("a?"), QARN_T("a"), false},
      {QARN_T("IMG_????.*"), QARN_T("img_0042.JPG"), true},
      {QARN_T("*.*.*"), QARN_T("a.b"), false},
      {QARN_T("report"), QARN_T("Report"), true},
      // Letter case is ignored beyond ASCII, and "?" takes one whole character.
      {QARN_T("\u00c4RGER*"), QARN_T("\u00e4rger.txt"), true},
      {QARN_T("\u00c9T\u00c9.*"), QARN_T("\u00e9t\u00e9.png"), true},
      {QARN_T("?.txt"), QARN_T("\u00e9.txt"), true},
      {QARN_T("?.txt"), QARN_T("\U0001F4F7.txt"), true},  // beyond the BMP
      {QARN_T("??.txt"), QARN_T("\U0001F4F7.txt"), false},
      {QARN_T("\u00e9*"), QARN_T("e.txt"), false},
  };
  for (const Case& c : cases) {
    // A mismatch does not end the loop, so the message has to tell which pair failed.
    EXPECT_EQ(Mask(c.mask).Matches(c.name), c.matches)
        << testing::PrintToString(c.mask) << " vs " << testing::PrintToString(c.name);
  }
}

}  // namespace
}  // namespace qarn
