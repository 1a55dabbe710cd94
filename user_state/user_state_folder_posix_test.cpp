/*
 * Feeds StateFolderFrom made-up variables from a table and compares the folder it returns, so the
 * real environment neither matters nor changes.
 */
#include <gtest/gtest.h>

#include <map>

#include "user_state_folder.h"

namespace qarn {
namespace {

struct Case {
  // Printed when the case fails, since all cases share one expectation.
  const char* what;
  std::map<Text, Text> variables;
  Text folder;
};

TEST(StateFolderFrom, FollowsTheXdgBaseDirectoryRules) {
  const std::vector<Case> cases = {
      {"XDG_STATE_HOME first", {{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}, "/s/quarrin"},
      {"a relative XDG_STATE_HOME is passed over",
       {{"XDG_STATE_HOME", "state"}, {"HOME", "/h"}},
       "/h/.local/state/quarrin"},
      {"an empty XDG_STATE_HOME is passed over",
       {{"XDG_STATE_HOME", ""}, {"HOME", "/h"}},
       "/h/.local/state/quarrin"},
      {"HOME alone", {{"HOME", "/h"}}, "/h/.local/state/quarrin"},
      {"a relative HOME", {{"HOME", "h"}}, ""},
      {"neither", {}, ""},
  };
  for (const Case& c : cases) {
    const Text folder = StateFolderFrom([&c](const TChar* name) -> std::optional<Text> {
      // A name absent from the map counts as unset, whereas one mapped to "" is set but empty; the
      // cases cover both.
      const auto found = c.variables.find(name);
      if (found == c.variables.end()) return std::nullopt;
      return found->second;
    });
    EXPECT_EQ(folder, c.folder) << c.what;
  }
}

}  // namespace
}  // namespace qarn
