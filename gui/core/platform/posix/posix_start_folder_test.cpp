/*
 * Runs each argument through AbsoluteArgument and then CleanFolderPath, with /home/ann as the
 * current folder, and checks both results.
 */
#include <gtest/gtest.h>

#include "start_folder.h"

namespace qarn::window {
namespace {

TEST(StartFolder, ARelativeArgumentIsTakenFromTheCurrentFolderAndCleanedForTheTree) {
  struct Case {
    Text argument;
    Text absolute;
    Text clean;
  };
  const std::vector<Case> cases = {
      {"/data/photos", "/data/photos", "/data/photos"},
      {"photos", "/home/ann/photos", "/home/ann/photos"},
      {"../bob", "/home/ann/../bob", "/home/bob"},
      {"/data/photos/", "/data/photos/", "/data/photos"},
      {"/data//./photos/../photos", "/data//./photos/../photos", "/data/photos"},
      {"/", "/", "/"},
      {"/../..", "/../..", "/"},
      {"caf\xE9", "/home/ann/caf\xE9", "/home/ann/caf\xE9"},  // bytes, never converted
      {"", "", "/"},  // names nothing; the existence test refuses it first
  };
  for (const Case& c : cases) {
    const Text absolute = AbsoluteArgument(c.argument, "/home/ann");
    // The uncleaned form is checked too: "../bob" must first be /home/ann/../bob, because only
    // CleanFolderPath takes out the "..", leaving /home/bob.
    EXPECT_EQ(absolute, c.absolute) << c.argument;
    EXPECT_EQ(CleanFolderPath(absolute), c.clean) << c.argument;
  }
}

}  // namespace
}  // namespace qarn::window
