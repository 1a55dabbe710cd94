/*
 * Runs both key functions over one table of names, so a new case is one more row.
 */
#include "name_keys.h"

#include <gtest/gtest.h>

namespace qarn {
namespace {

TEST(NameKeys, ExtensionAndFirstCharacter) {
  struct Case {
    Text name;
    Text extension;
    Text first;
  };
  const std::vector<Case> cases = {
      {QARN_T("Report.PDF"), QARN_T("PDF"), QARN_T("R")},
      {QARN_T("archive.tar.gz"), QARN_T("gz"), QARN_T("a")},
      {QARN_T(".profile"), QARN_T("profile"), QARN_T(".")},
      {QARN_T("README"), QARN_T("noExt"), QARN_T("R")},
      {QARN_T("notes."), QARN_T(""), QARN_T("n")},
      {QARN_T("noExt"), QARN_T("noExt"), QARN_T("n")},
  };
  for (const Case& c : cases) {
    // A failure prints the name's length to help find the row, though "README" and "notes." both
    // have 6.
    EXPECT_EQ(ExtensionKey(c.name), c.extension) << c.name.size();
    EXPECT_EQ(FirstCharacterKey(c.name), c.first) << c.name.size();
  }
}

}  // namespace
}  // namespace qarn
