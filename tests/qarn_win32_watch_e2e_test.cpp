// Qarn.exe --watch on folders of the Windows drive (under wine, its C:
// drive), kept running while the test changes the folder.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "run_program_win32.h"
#include "temp_folder_win32.h"

namespace qarn {
namespace {

using testing::TempFolder;

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(static_cast<char>(c));  // the tests use ASCII paths
  return out;
}

// Qarn.exe running, its standard output and error gathered as they come.
class Watching {
 public:
  explicit Watching(const std::wstring& arguments) {
    const testing::StartedProgram started =
        testing::StartWithPipes(testing::ProgramBesideThis(L"Qarn.exe"), arguments);
    process_ = started.process;
    outRead_ = started.outRead;
    errRead_ = started.errRead;
    outReader_ = std::thread([this] { Drain(outRead_, out_); });
    errReader_ = std::thread([this] { Drain(errRead_, err_); });
  }
  ~Watching() {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 99);
    }
    WaitForSingleObject(process_.hProcess, INFINITE);
    JoinReaders();
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  Watching(const Watching&) = delete;
  Watching& operator=(const Watching&) = delete;

  std::string Out() {
    std::lock_guard<std::mutex> lock(mutex_);
    return out_;
  }
  std::string Err() {
    std::lock_guard<std::mutex> lock(mutex_);
    return err_;
  }
  bool Says(const std::string& line) { return Out().find(line + "\r\n") != std::string::npos; }

  /// Waits up to `ms` milliseconds for `done`; true once it holds.
  bool WaitFor(const std::function<bool()>& done, DWORD ms) { return testing::WaitUntil(done, ms); }
  /// Ends the program at once, as Task Manager does.
  void Kill() {
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, INFINITE);
    JoinReaders();
  }
  /// The exit code, once the program ended within `ms` milliseconds.
  std::optional<DWORD> ExitCode(int ms) {
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    // What it wrote last is read to its end before anyone looks at it.
    JoinReaders();
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  void JoinReaders() {
    if (outReader_.joinable()) outReader_.join();
    if (errReader_.joinable()) errReader_.join();
  }
  void Drain(HANDLE pipe, std::string& sink) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      sink.append(buffer, got);
    }
    CloseHandle(pipe);
  }

  PROCESS_INFORMATION process_{};
  HANDLE outRead_ = nullptr;
  HANDLE errRead_ = nullptr;
  std::mutex mutex_;
  std::string out_;
  std::string err_;
  std::thread outReader_;
  std::thread errReader_;
};

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::string Moved(const TempFolder& dir, const std::string& name, const std::string& key) {
  return "file: " + name + " moved to: " + Narrow(dir.path()) + "\\" + key + "\\";
}

TEST(QarnExeWatch, ArrivalsMoveOnceSettledAndAFileOpenForWritingWaitsForItsWriter) {
  TempFolder dir;
  dir.Write(L"old.txt");
  Watching qarn(L"--watch --settle 1 " + Quoted(dir.path()) + L" *.* -t 0");
  EXPECT_TRUE(
      qarn.WaitFor([&] { return qarn.Says(Moved(dir, "old.txt", "txt")); }, testing::kPatienceMs))
      << qarn.Out() << qarn.Err();

  // A writer that keeps its file open, sharing reading only, as a browser does.
  const HANDLE writer = CreateFileW((dir / L"movie.iso").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(writer, "part one", 8, &written, nullptr);
  dir.Write(L"a.pdf");
  EXPECT_TRUE(
      qarn.WaitFor([&] { return qarn.Says(Moved(dir, "a.pdf", "pdf")); }, testing::kPatienceMs))
      << qarn.Out();
  // Long past its settle time, still open: it stays.
  Sleep(2500);
  EXPECT_EQ(qarn.Out().find("movie.iso"), std::string::npos) << qarn.Out();
  EXPECT_NE(GetFileAttributesW((dir / L"movie.iso").c_str()), INVALID_FILE_ATTRIBUTES);
  WriteFile(writer, ", two", 5, &written, nullptr);
  CloseHandle(writer);
  EXPECT_TRUE(
      qarn.WaitFor([&] { return qarn.Says(Moved(dir, "movie.iso", "iso")); }, testing::kPatienceMs))
      << qarn.Out();
  EXPECT_EQ(dir.Read(L"iso\\movie.iso"), "part one, two");
}

// Only a rename: wine removes a folder that a program holds open only once
// the program lets go of it, and tells no one before (Windows completes the
// watch's request with "delete pending", which ends the watch).
TEST(QarnExeWatch, TheFolderRenamedEndsTheWatchWithExitCode1) {
  TempFolder parent;
  parent.MakeFolder(L"inbox");
  const std::wstring folder = parent / L"inbox";
  Watching qarn(L"--watch " + Quoted(folder) + L" *.* -t 0");
  ASSERT_TRUE(qarn.WaitFor([&] { return qarn.Says("Finished !"); }, testing::kPatienceMs))
      << qarn.Err();
  ASSERT_TRUE(MoveFileW(folder.c_str(), (parent / L"elsewhere").c_str()));
  EXPECT_EQ(qarn.ExitCode(testing::kPatienceMs), std::optional<DWORD>(1));
  EXPECT_EQ(qarn.Err(), "Qarn: error: Stopped watching " + Narrow(folder) +
                            " (the folder is no longer there)\r\n");
}

// The watch would order again what the undo puts back; its lock goes with
// its process, also when the process is ended from outside.
TEST(QarnExeWatch, UndoIsRefusedWhileTheWatchRunsAndWorksOnceItIsEnded) {
  TempFolder dir;
  dir.Write(L"a.txt");
  const std::wstring qarnExe = testing::ProgramBesideThis(L"Qarn.exe");
  Watching qarn(L"--watch --settle 1 " + Quoted(dir.path()) + L" *.* -t 0");
  ASSERT_TRUE(
      qarn.WaitFor([&] { return qarn.Says(Moved(dir, "a.txt", "txt")); }, testing::kPatienceMs))
      << qarn.Out() << qarn.Err();
  // Another spelling of the folder meets the same lock.
  for (const std::wstring& spelling : {dir.path(), dir.path() + L"\\"}) {
    const testing::ProgramResult refused =
        testing::RunProgram(qarnExe, L"--undo " + Quoted(spelling));
    EXPECT_EQ(refused.exitCode, 2u) << refused.out;
    EXPECT_EQ(refused.out, "Error, qarn --watch is running on " + Narrow(spelling) +
                               ": stop it before --undo\r\n");
  }
  EXPECT_EQ(dir.Read(L"txt\\a.txt"), "a.txt");

  qarn.Kill();
  const testing::ProgramResult undone =
      testing::RunProgram(qarnExe, L"--undo " + Quoted(dir.path()));
  EXPECT_EQ(undone.exitCode, 0u) << undone.out;
  EXPECT_EQ(dir.Read(L"a.txt"), "a.txt");
}

TEST(QarnExeWatch, RefusedAsARunWouldBe) {
  TempFolder dir;
  const testing::ProgramResult result = testing::RunProgram(
      testing::ProgramBesideThis(L"Qarn.exe"), L"--watch " + Quoted(dir / L"none") + L" *.* -t 0");
  EXPECT_EQ(result.exitCode, 2u);
  EXPECT_EQ(result.out, "Error, Folder does not exists\r\n");
}

}  // namespace
}  // namespace qarn
