// For scripts/bench-window --win: times a run of Qarn.exe, or of QarnG.exe's
// Order button, on a folder. One line with the milliseconds on standard
// output.
//
// Usage: qarng_run_timing console QARN_EXE FOLDER SWITCH   (-t, -md, ...)
//        qarng_run_timing window QARNG_EXE FOLDER ITEM     (the sort type's item, 0-7)
// The console program runs as a whole process, its output to NUL; the window
// is started on the folder, its list read, the sort type chosen, and the
// click on Order timed to the end of its run (the click returns once the
// run's handler has), the question answered Yes.
#include <windows.h>

#include <cstdio>
#include <string>

#include "qarng_window.h"

namespace {

int TimeConsole(const std::wstring& program, const std::wstring& folder, const std::wstring& mode) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE nul =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = nul;
  startup.hStdError = nul;
  PROCESS_INFORMATION process{};
  std::wstring line = L"\"" + program + L"\" \"" + folder + L"\" *.* " + mode + L" 0";
  const ULONGLONG start = GetTickCount64();
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::printf("cannot start %ls\n", program.c_str());
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  const ULONGLONG elapsed = GetTickCount64() - start;
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(nul);
  std::printf("%llu ms  exit code %lu\n", elapsed, code);
  return code == 0 ? 0 : 1;
}

int TimeWindow(const std::wstring& program, const std::wstring& folder, int item) {
  // The question is answered Yes; any other box is logged.
  const std::wstring answers = folder + L".answers";
  const HANDLE file =
      CreateFileW(answers.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "Yes\n", 4, &written, nullptr);
  CloseHandle(file);
  SetEnvironmentVariableW(L"QARNG_TEST_ANSWERS", answers.c_str());
  SetEnvironmentVariableW(L"QARNG_TEST_LOG", (answers + L".log").c_str());
  const auto window =
      qarn::testing::QarnGWindow::Start(L"\"" + program + L"\" \"" + folder + L"\"", 600000);
  if (window == nullptr) {
    std::printf("no window in ten minutes\n");
    return 1;
  }
  window->WaitForList();
  window->ChooseSortType(item);
  const ULONGLONG start = GetTickCount64();
  window->Click(IDC_BTN1);
  const ULONGLONG elapsed = GetTickCount64() - start;
  std::printf("%llu ms  %ls\n", elapsed, window->Status().c_str());
  window->Menu(IDM_EXIT1);
  window->WaitForExit(60000);
  DeleteFileW(answers.c_str());
  DeleteFileW((answers + L".log").c_str());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  const std::wstring kind = argv[1];
  if (kind == L"console") return TimeConsole(argv[2], argv[3], argv[4]);
  if (kind == L"window") return TimeWindow(argv[2], argv[3], _wtoi(argv[4]));
  return 2;
}
