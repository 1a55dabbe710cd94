#include "win_arguments.h"

#include <gtest/gtest.h>

namespace qarn {
namespace {

TEST(ArgumentsOf, SkipsTheProgramsNameThenSplitsByTheConsolesRules) {
  struct Case {
    Text commandLine;
    std::vector<Text> args;
  };
  const std::vector<Case> cases = {
      {L"Qarn.exe", {}},
      {L"Qarn.exe C:\\Inbox *.* -my 30", {L"C:\\Inbox", L"*.*", L"-my", L"30"}},
      {L"\"C:\\Program Files\\Qarn.exe\" \"D:\\My Files\" *.* -t 0",
       {L"D:\\My Files", L"*.*", L"-t", L"0"}},
      // A quoted name ends at its closing quote, touching text or not.
      {L"\"C:\\Program Files\\Qarn.exe\"x y", {L"x", L"y"}},
      {L"Qarn\tx", {L"x"}},
      // A backslash never escapes a quote, unlike in the C runtime's argv.
      {L"Qarn \"C:\\dir\\\" *.* -t 0", {L"C:\\dir\\", L"*.*", L"-t", L"0"}},
      // Empty arguments are kept: the options are read before they are dropped.
      {L"Qarn a \"\" b \"", {L"a", L"", L"b", L""}},
      {L"\"unclosed name", {}},
      {L"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ArgumentsOf(c.commandLine), c.args) << c.commandLine.size();
}

}  // namespace
}  // namespace qarn
