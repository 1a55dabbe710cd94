/*
 * Puts 20000 names into a list, moves it, and compares each name and its terminator with the
 * source.
 */
#include "name_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace qarn {
namespace {

TEST(NameList, KeepsEveryNameTerminatedThroughGrowthAndMoves) {
  std::vector<Text> names;
  names.reserve(20000);
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 0 to 299, so empty names occur too; i = 301 gives the one-letter name "p".
    names.push_back(Text(static_cast<std::size_t>(i % 300), QARN_T('a') + static_cast<TChar>(i % 26)));
  }
  NameList list;
  for (const Text& name : names) list.Add(name);
  NameList moved = std::move(list);

  // NOLINTNEXTLINE(bugprone-use-after-move): what a move leaves is the point.
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(moved.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(moved[i], names[i]) << i;
    ASSERT_EQ(moved[i].data()[names[i].size()], TChar(0)) << i;
  }
}

}  // namespace
}  // namespace qarn
