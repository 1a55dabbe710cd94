// For scripts/bench-list-win: starts QarnG.exe (the path given) on the
// parent of a folder, waits until it has settled, then chooses the folder in
// the tree as a click does, and times how long the window takes from that
// choice to show the folder's first rows and every file of the folder, and
// the longest time its thread left a message unanswered meanwhile. The
// folder must be the parent's only subfolder. One line of milliseconds on
// standard output.
//
// Usage: qarng_list_timing QARNG_EXE FOLDER
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "qarng_window.h"

namespace {

int CountEntries(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") ++count;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const std::wstring program = argv[1];
  const wchar_t* const folder = argv[2];
  const ULONGLONG counting = GetTickCount64();
  const int entries = CountEntries(folder);
  std::printf("files %d counted by this program in %llu ms\n", entries,
              GetTickCount64() - counting);
  std::fflush(stdout);
  if (entries < 0) {
    std::printf("cannot read the folder\n");
    return 1;
  }
  // Any box the window shows is answered at once, and logged.
  const std::wstring answers = std::wstring(folder) + L".answers";
  SetEnvironmentVariableW(L"QARNG_TEST_ANSWERS", answers.c_str());
  SetEnvironmentVariableW(L"QARNG_TEST_LOG", (answers + L".log").c_str());
  std::wstring parent = folder;
  parent.resize(parent.find_last_of(L'\\'));
  const ULONGLONG start = GetTickCount64();
  const auto window =
      qarn::testing::QarnGWindow::Start(L"\"" + program + L"\" \"" + parent + L"\"", 600000);
  if (window == nullptr) {
    std::printf("no window in ten minutes\n");
    return 1;
  }
  window->WaitForList();
  const ULONGLONG started = GetTickCount64();
  // The window has shown its parent and is idle; now the folder is chosen.
  const ULONGLONG shown = window->ChooseOnlySubfolderInTree();
  // The list is polled as it fills: the first rows, every row, and the
  // window's answer to each poll meanwhile.
  ULONGLONG longestPause = 0;
  ULONGLONG firstRows = 0;
  int rows = 0;
  for (int tries = 0; tries < 60000; ++tries) {
    const ULONGLONG before = GetTickCount64();
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window->form(), WM_NULL, 0, 0, SMTO_NORMAL, 120000, &result);
    longestPause = std::max(longestPause, GetTickCount64() - before);
    rows = window->ListRowsNow();
    if (rows > 0 && firstRows == 0) firstRows = GetTickCount64();
    if (rows == entries && !window->ListReading()) break;
    Sleep(5);
  }
  const ULONGLONG listed = GetTickCount64();
  std::printf(
      "rows %d  window ready %llu ms  first rows %llu ms after the choice  all rows %llu ms "
      "after it  longest pause %llu ms\n",
      rows, started - start, firstRows - shown, listed - shown, longestPause);
  return rows == entries ? 0 : 1;
}
