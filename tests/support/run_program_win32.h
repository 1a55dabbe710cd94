// Runs a Windows program with a command line exactly as given and collects
// its exit code and the bytes it wrote on standard output and standard error.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "win32_api.h"

namespace qarn::testing {

/// How long a test waits for an event before it calls the wait hung: only a
/// guard. Tests pass as soon as the event comes; a machine busy with other
/// builds must never turn a slow event into a failure.
constexpr DWORD kPatienceMs = 120000;

/// Looks at `done` until it holds or the patience runs out; whether it holds.
inline bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds = kPatienceMs) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (!done()) {
    if (GetTickCount64() >= end) return false;
    Sleep(20);
  }
  return true;
}

struct ProgramResult {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out;
  std::string err;

  /// Standard output split at "\r\n"; the last, empty piece dropped. A bare
  /// "\n" stays inside its line, so a wrong line end shows.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(out.substr(start, end - start));
    }
    if (start < out.size()) lines.push_back(out.substr(start));
    return lines;
  }
};

/// The full path of a program in the folder of the running one.
inline std::wstring ProgramBesideThis(const std::wstring& name) {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return path.substr(0, path.rfind(L'\\') + 1) + name;
}

/// A program started with its standard output and error on pipes whose
/// reading ends are the caller's to read and close.
struct StartedProgram {
  PROCESS_INFORMATION process{};
  HANDLE outRead = nullptr;
  HANDLE errRead = nullptr;
};

/// Starts `program` with the command line `"program" ` + `arguments`, as a
/// shell would pass them on: quoting is the caller's. `workingFolder`, when
/// given, is the program's current folder.
inline StartedProgram StartWithPipes(const std::wstring& program, const std::wstring& arguments,
                                     const std::wstring& workingFolder = {}) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  StartedProgram started;
  HANDLE outWrite, errWrite;
  if (!CreatePipe(&started.outRead, &outWrite, &inherit, 0) ||
      !CreatePipe(&started.errRead, &errWrite, &inherit, 0)) {
    std::abort();
  }
  SetHandleInformation(started.outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(started.errRead, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup,
                      &started.process)) {
    std::abort();
  }
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  return started;
}

/// Runs `program` as StartWithPipes starts it, to its end.
inline ProgramResult RunProgram(const std::wstring& program, const std::wstring& arguments,
                                const std::wstring& workingFolder = {}) {
  const StartedProgram started = StartWithPipes(program, arguments, workingFolder);
  const PROCESS_INFORMATION& process = started.process;
  ProgramResult result;
  auto drain = [](HANDLE pipe, std::string& sink) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
      sink.append(buffer, got);
    CloseHandle(pipe);
  };
  // Both pipes at once, so that neither fills while the other is waited on.
  std::thread errReader(drain, started.errRead, std::ref(result.err));
  drain(started.outRead, result.out);
  errReader.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &result.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

}  // namespace qarn::testing
