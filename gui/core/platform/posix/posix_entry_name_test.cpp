/*
 * Runs a table of names through NameRefusal and compares the exact message, an empty string
 * meaning that the name is accepted.
 */
#include <gtest/gtest.h>

#include "entry_name.h"

namespace qarn::gui {
namespace {

TEST(PosixNameRefusal, RefusesWhatTheFileSystemRefuses) {
  const std::string slash = "A file name can't contain the character \"/\".";
  const std::string dots = "A file name can't be empty, \".\" or \"..\".";
  struct Case {
    std::string name;
    std::string refusal;
  };
  // "../escaped" expects the slash message, not the dots one, because the slash is looked for
  // first.
  const Case cases[] = {
      {"renamed.txt", ""},
      {".profile", ""},
      {"...", ""},
      {"a\\b", ""},
      {"a:b*?|", ""},
      {"\xff\xfe", ""},
      {"jpg/renamed.txt", slash},
      {"../escaped", slash},
      {"/", slash},
      {"", dots},
      {".", dots},
      {"..", dots},
  };
  for (const Case& c : cases) EXPECT_EQ(NameRefusal(c.name), c.refusal) << c.name;
}

}  // namespace
}  // namespace qarn::gui
