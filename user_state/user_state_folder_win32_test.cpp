/*
 * Checks the Windows rule against a table of made-up variables, so the outcome does not depend on
 * the account running the test.
 */
#include <gtest/gtest.h>

#include <map>

#include "user_state_folder.h"

namespace qarn {
namespace {

struct Case {
  const char* what;
  std::map<Text, Text> variables;
  Text folder;
};

TEST(StateFolderFrom, IsLocalAppDataQuarrin) {
  const std::vector<Case> cases = {
      {"LOCALAPPDATA",
       {{L"LOCALAPPDATA", L"C:\\Users\\u\\AppData\\Local"}},
       L"C:\\Users\\u\\AppData\\Local\\Quarrin"},
      {"set to nothing", {{L"LOCALAPPDATA", L""}}, L""},
      {"not set", {}, L""},
  };
  for (const Case& c : cases) {
    const Text folder = StateFolderFrom([&c](const TChar* name) -> std::optional<Text> {
      const auto found = c.variables.find(name);
      // Nothing is returned only for a name missing from the map; "set to nothing" passes an empty
      // value through instead.
      if (found == c.variables.end()) return std::nullopt;
      return found->second;
    });
    EXPECT_EQ(folder, c.folder) << c.what;
  }
}

}  // namespace
}  // namespace qarn
