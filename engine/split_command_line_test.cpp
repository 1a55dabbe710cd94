#include "split_command_line.h"

#include <gtest/gtest.h>

namespace qarn {
namespace {

TEST(SplitCommandLine, QuotesBlanksAndEmptyArguments) {
  struct Case {
    Text line;
    std::vector<Text> args;
  };
  const std::vector<Case> cases = {
      {QARN_T(""), {}},
      {QARN_T("  a\tb\x01"
              "c  "),
       {QARN_T("a"), QARN_T("b"), QARN_T("c")}},
      {QARN_T("\"My Files\" *.* -t 0"),
       {QARN_T("My Files"), QARN_T("*.*"), QARN_T("-t"), QARN_T("0")}},
      {QARN_T("a\"b c\"d"), {QARN_T("ab cd")}},
      // A backslash never escapes a quote.
      {QARN_T("\"C:\\dir\\\" x"), {QARN_T("C:\\dir\\"), QARN_T("x")}},
      // Empty quoted pairs and a lone quote at the end are empty arguments,
      // kept so that the options are read before they are dropped.
      {QARN_T("a \"\" b \""), {QARN_T("a"), QARN_T(""), QARN_T("b"), QARN_T("")}},
      {QARN_T("\"\"\"\" x"), {QARN_T(""), QARN_T("x")}},
      {QARN_T("\"unclosed stretch"), {QARN_T("unclosed stretch")}},
      {QARN_T("\" 5\""), {QARN_T(" 5")}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line.size();
}

}  // namespace
}  // namespace qarn
