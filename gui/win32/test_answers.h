// Stand-ins for the person at the window's message boxes and file dialogs,
// so that a test can start the real QarnG.exe and drive it from another
// process. Built into QarnG.exe only in builds with tests.
//
// With QARNG_TEST_ANSWERS naming a file of lines (UTF-8), each box or dialog
// takes the first line and removes it from the file: "Yes", "No" or "Ok" for
// a box, a file name for a file dialog (an empty line cancels it). When no
// line is left, a box is answered No or Ok and a dialog cancelled. With
// QARNG_TEST_LOG naming a file, each box and dialog appends a record to it
// (UTF-8): its title, its text, the answer, separated by tabs and ended by
// a NUL. So does each popup of the shell's context menu as it opens: "Context
// menu", its entries separated by "|", and whether the shell's menu handled
// the message that opened it ("handled" or "not handled").
#pragma once

#include <optional>
#include <string>

namespace qarn::win32 {

/// The key below HKEY_CURRENT_USER where the window remembers its place and
/// last folder: the one QARNG_TEST_STATE_KEY names in a build with tests, so
/// that each test starts as a new user would; else the user's own.
std::wstring WindowStateKey();

class TestAnswers {
 public:
  /// The answers a test set up, or nullptr when none were (always in a
  /// build without tests).
  static TestAnswers* Get();

  /// The next answer, taken from the file; nullopt when none is left.
  std::optional<std::wstring> Next();
  /// Appends what was shown and how it was answered to the log.
  void Record(const std::wstring& title, const std::wstring& text, const std::wstring& answer);

 private:
  TestAnswers(std::wstring answers, std::wstring log);

  std::wstring answers_;
  std::wstring log_;
};

}  // namespace qarn::win32
