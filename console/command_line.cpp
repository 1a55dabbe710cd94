#include "command_line.h"

#include <array>

#include "quarrin_version.h"

namespace qarn {

namespace {

Text BoxLine(std::string_view text) {
  std::string line = "# ";
  line += text;
  line.resize(63, ' ');
  line += '#';
  return AsciiText(line);
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<Text>& args) {
  CommandLine line;
  std::size_t next = 0;
  if (args.size() != 4) {
    for (; next < args.size(); ++next) {
      const Text& word = args[next];
      if (word.empty()) continue;
      if (word == QARN_T("--dry-run")) {
        line.preview = true;
      } else if (word == QARN_T("--no-journal")) {
        line.journal = false;
      } else if (word == QARN_T("--watch")) {
        line.watch = true;
      } else if (word == QARN_T("--settle")) {
        // Its value is the next argument, also when that one is empty.
        ++next;
        const Text value = next < args.size() ? args[next] : Text();
        const std::optional<std::int32_t> seconds =
            IsNumber(value) ? ToOlderThan(value) : std::nullopt;
        if (!seconds || *seconds > kMaxSettleSeconds) {
          line.refusal = AsciiText("Error, --settle takes a number of seconds up to 86400");
          return line;
        }
        line.settle = seconds;
      } else {
        break;
      }
    }
  }
  line.parameters = WithoutEmpty({args.begin() + static_cast<std::ptrdiff_t>(next), args.end()});
  if (line.settle && !line.watch) {
    line.refusal = AsciiText("Error, --settle goes with --watch");
  } else if (line.watch && line.preview) {
    line.refusal = AsciiText("Error, --watch cannot preview");
  }
  return line;
}

bool IsNumber(TextView text) {
  if (text.empty()) return false;
  for (TChar c : text) {
    if (c < QARN_T('0') || c > QARN_T('9')) return false;
  }
  return true;
}

// The banner's and the refusals' odd spellings ("Automaticly orgenaize",
// "Folder does not exists") are kept on purpose: scripts and users match these
// texts as the program has always written them. Do not correct them.
const std::vector<Text>& Banner() {
  static const std::vector<Text> lines = [] {
    const std::string border(64, '#');
    const std::array<std::string_view, 22> body = {
        "Quarrin - v" QARN_VERSION_SHORT,
        "Automaticly orgenaize files from a single folder",
        "into sub folders",
        "",
        "Usage: Qarn [FolderPath] [FilesMask] [-SortType] [OlderThan]",
        "Example: Qarn c:\\test *.* -md 100",
        "SortTypes:",
        "-md :sort files into subfolders by date modified",
        "-my :sort files into subfolders by year modified",
        "-mm :sort files into subfolders by year.month modified",
        "-cd :sort files into subfolders by date created",
        "-cy :sort files into subfolders by year created",
        "-cm :sort files into subfolders by year.month created",
        "-pd :sort files into subfolders by date taken",
        "-py :sort files into subfolders by year taken",
        "-pm :sort files into subfolders by year.month taken",
        "-t  :sort files into subfolders by file types",
        "-a  :sort files into subfolders by first character",
        "",
        "OlderThan: Apply for files older than X days (enter a number)",
        "",
        "Quarrin developers - moves files, never replaces any",
    };
    std::vector<Text> out;
    out.push_back(AsciiText(border));
    for (std::string_view text : body) out.push_back(BoxLine(text));
    out.push_back(AsciiText(border));
    return out;
  }();
  return lines;
}

std::optional<std::int32_t> ToOlderThan(TextView digits) {
  std::int64_t value = 0;
  for (TChar c : digits) {
    value = value * 10 + (c - QARN_T('0'));
    if (value > 2147483647) return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

CheckOutcome CheckParameters(const std::vector<Text>& args, const Text& programFolder,
                             FileSystem& fileSystem) {
  CheckOutcome outcome;
  auto refuse = [&outcome](std::string_view message) {
    outcome.lines = {AsciiText(message)};
    outcome.exitCode = 2;
    return outcome;
  };

  if (args.empty()) {
    outcome.lines = Banner();
    return outcome;
  }
  if (args.size() < 4) return refuse("Error, Not enough parameters");
  if (args.size() > 4) return refuse("Error, Too many parameters");
  if (!fileSystem.IsDirectory(args[0])) return refuse("Error, Folder does not exists");
  if (IsProgramFolder(args[0], programFolder, fileSystem)) {
    return refuse("Error, Can't run from target folder");
  }
  std::optional<SortType> sortType;
  {
    // Switches are ASCII; a switch holding anything else is simply unknown.
    std::string ascii;
    for (TChar c : args[2]) {
      if (c < 0x20 || c > 0x7E)
        ascii.push_back('\x01');
      else
        ascii.push_back(static_cast<char>(c));
    }
    sortType = SortTypeFromSwitch(ascii);
  }
  if (!sortType) return refuse("Unknown sort type parameter");
  if (!IsNumber(args[3])) {
    return refuse("Max age parameter must be a number (file older than X days)");
  }

  OrderRequest request;
  request.FolderPath = args[0];
  request.FilesMask = args[1];
  request.SortType = *sortType;
  outcome.request = request;
  outcome.olderThanText = args[3];
  return outcome;
}

}  // namespace qarn
