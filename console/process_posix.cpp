#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "qarn_process.h"

namespace qarn {

std::vector<Text> ProcessArguments(int argc, char** argv) {
  std::vector<Text> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

Text ProgramName() { return "qarn"; }

std::size_t MovesInFlightSetting() {
  const char* forced = std::getenv("QARN_MOVES_IN_FLIGHT");
  if (forced == nullptr) return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(forced, &end, 10);
  if (end != forced && *end == '\0' && value >= 1 && value <= 64) return value;
  return 0;
}

namespace {

// Lines are bytes followed by "\n": names are written exactly as the file
// system holds them. Line-buffered on a terminal, fully buffered otherwise.
class StdioOutput final : public ConsoleOutput {
 public:
  // Should a write fail (a closed pipe, a full disk), the text has nowhere
  // else to go; the exit code still tells how the run went. So the answers of
  // the calls below are not looked at, and a failed setvbuf leaves stdout as
  // it was.
  StdioOutput() {
    // The buffer is given, not only its size: without one the C library
    // takes a buffer of its own choosing, a block of 4 KiB.
    static char buffer[1 << 16];
    (void)std::setvbuf(stdout, buffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, sizeof buffer);
  }
  ~StdioOutput() override { (void)std::fflush(stdout); }
  StdioOutput(const StdioOutput&) = delete;
  StdioOutput& operator=(const StdioOutput&) = delete;

  void Line(const Text& line) override {
    (void)std::fwrite(line.data(), 1, line.size(), stdout);
    (void)std::fputc('\n', stdout);
  }
  void Flush() override { (void)std::fflush(stdout); }
  void Error(const Text& line) override {
    (void)std::fwrite(line.data(), 1, line.size(), stderr);
    (void)std::fputc('\n', stderr);
    (void)std::fflush(stderr);
  }
};

}  // namespace

std::unique_ptr<ConsoleOutput> OpenConsoleOutput() { return std::make_unique<StdioOutput>(); }

}  // namespace qarn
