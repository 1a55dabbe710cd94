#include "process_win32.h"

#include <algorithm>

#include "qarn_process.h"
#include "win32_api.h"
#include "win_arguments.h"

namespace qarn {

std::vector<Text> ProcessArguments(int, char**) {
  // The C runtime's argv follows other rules (a backslash can escape a quote)
  // and is in the ANSI code page, so the wide command line is split here.
  return ArgumentsOf(GetCommandLineW());
}

Text ProgramName() { return L"Qarn"; }

// Moves on Windows go one at a time on every file system.
std::size_t MovesInFlightSetting() { return 0; }

std::string Encode(TextView text, unsigned codePage) {
  if (text.empty()) return {};
  const int units = static_cast<int>(text.size());
  // Without WC_NO_BEST_FIT_CHARS Windows writes a look-alike ("a" for "ā").
  // UTF-8 and a few other code pages refuse that flag.
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  int size = WideCharToMultiByte(codePage, flags, text.data(), units, nullptr, 0, nullptr, nullptr);
  if (size == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;
    size = WideCharToMultiByte(codePage, flags, text.data(), units, nullptr, 0, nullptr, nullptr);
  }
  if (size <= 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), units, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

namespace {

void WriteAll(HANDLE handle, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    if (!WriteFile(handle, bytes.data() + done, chunk, &written, nullptr) || written == 0) return;
    done += written;
  }
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != FALSE;
}

// Lines end in CR LF. On a console each line is written at once as UTF-16,
// so every name shows as it is; redirected, lines are gathered and written in
// the system's default code page. Reports on standard error are in the OEM
// code page, as console programs have always written them.
class WinConsoleOutput final : public ConsoleOutput {
 public:
  WinConsoleOutput()
      : out_(GetStdHandle(STD_OUTPUT_HANDLE)),
        err_(GetStdHandle(STD_ERROR_HANDLE)),
        outIsConsole_(IsConsole(out_)) {}
  ~WinConsoleOutput() override { Flush(); }
  WinConsoleOutput(const WinConsoleOutput&) = delete;
  WinConsoleOutput& operator=(const WinConsoleOutput&) = delete;

  void Line(const Text& line) override {
    const Text withBreak = line + L"\r\n";
    if (outIsConsole_) {
      DWORD written = 0;
      WriteConsoleW(out_, withBreak.data(), static_cast<DWORD>(withBreak.size()), &written,
                    nullptr);
      return;
    }
    pending_ += Encode(withBreak, CP_ACP);
    if (pending_.size() >= (1 << 16)) Flush();
  }

  void Flush() override {
    WriteAll(out_, pending_);
    pending_.clear();
  }

  void Error(const Text& line) override { WriteAll(err_, Encode(line + L"\r\n", CP_OEMCP)); }

 private:
  HANDLE out_;
  HANDLE err_;
  bool outIsConsole_;
  std::string pending_;
};

}  // namespace

std::unique_ptr<ConsoleOutput> OpenConsoleOutput() { return std::make_unique<WinConsoleOutput>(); }

}  // namespace qarn
