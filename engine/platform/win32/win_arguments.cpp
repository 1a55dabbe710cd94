/*
 * Finds where the program's name ends and leaves the rest to SplitCommandLine.
 */
#include "win_arguments.h"

#include "split_command_line.h"

namespace qarn {

std::vector<Text> ArgumentsOf(TextView commandLine) {
  std::size_t end = 0;
  if (!commandLine.empty() && commandLine[0] == L'"') {
    end = commandLine.find(L'"', 1);
    // An unclosed quote makes the whole line the name, leaving no arguments.
    end = end == TextView::npos ? commandLine.size() : end + 1;
  } else {
    while (end < commandLine.size() && static_cast<unsigned>(commandLine[end]) > 0x20) ++end;
  }
  return SplitCommandLine(commandLine.substr(end));
}

}  // namespace qarn
