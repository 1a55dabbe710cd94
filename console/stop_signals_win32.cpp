// Ctrl+C, Ctrl+Break, the console window's closing and the system's shutdown
// through a console control handler, which sets a flag and an event.
#include <atomic>
#include <string>

#include "stop_signals.h"
#include "win32_api.h"

namespace qarn {

namespace {

std::atomic<bool> stopRequested{false};
HANDLE stopEvent = nullptr;

BOOL WINAPI OnControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      stopRequested.store(true);
      SetEvent(stopEvent);
      return TRUE;
    default:
      return FALSE;
  }
}

// The system's description of an error, without its line break.
Text SystemText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  Text message = length > 0 ? Text(text, length) : L"error " + std::to_wstring(error);
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
    message.pop_back();
  }
  return message;
}

// A manual-reset event: once set, it stays set for every later wait.
class ConsoleStop final : public StopSource {
 public:
  bool StopRequested() override { return stopRequested.load(std::memory_order_relaxed); }
  WaitHandle Handle() override { return stopEvent; }
};

}  // namespace

StopSource* CatchStopSignals(OpResult& error) {
  static ConsoleStop stop;
  if (stopEvent != nullptr) return &stop;
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (stopEvent == nullptr || !SetConsoleCtrlHandler(OnControl, TRUE)) {
    error = {Status::Other, L"SetConsoleCtrlHandler: " + SystemText(GetLastError())};
    return nullptr;
  }
  return &stop;
}

}  // namespace qarn
