// For scripts/screenshot-win: starts QarnG.exe (the path given) on a
// folder, orders it by a sort type with the question answered Yes, writes
// where the window lies on the screen ("left top width height") to a file,
// and closes the window once another file exists.
//
// Usage: qarng_screenshot_driver QARNG-EXE FOLDER SORT-ITEM PLACE-FILE DONE-FILE
#include <string>

#include "qarng_window.h"

namespace {

bool WriteText(const std::wstring& path, const std::string& text) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE;
  CloseHandle(file);
  return ok && written == text.size();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 6) return 2;
  const std::wstring answers = std::wstring(argv[4]) + L".answers";
  if (!WriteText(answers, "Yes\n")) return 1;
  SetEnvironmentVariableW(L"QARNG_TEST_ANSWERS", answers.c_str());
  const auto window =
      qarn::testing::QarnGWindow::Start(L"\"" + std::wstring(argv[1]) + L"\" \"" + argv[2] + L"\"");
  if (window == nullptr) return 1;
  // Larger than at start, so that every column of the list shows.
  SetWindowPos(window->form(), nullptr, 20, 20, 780, 480, SWP_NOZORDER);
  window->ChooseSortType(std::stoi(argv[3]));
  window->Click(IDC_BTN1);
  DeleteFileW(answers.c_str());

  RECT place{};
  GetWindowRect(window->form(), &place);
  const std::string text = std::to_string(place.left) + " " + std::to_string(place.top) + " " +
                           std::to_string(place.right - place.left) + " " +
                           std::to_string(place.bottom - place.top) + "\n";
  if (!WriteText(argv[4], text)) return 1;
  for (int tries = 0; tries < 1200 && GetFileAttributesW(argv[5]) == INVALID_FILE_ATTRIBUTES;
       ++tries) {
    Sleep(100);
  }
  return 0;
}
