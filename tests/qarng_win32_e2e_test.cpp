// QarnG.exe started as a person or Explorer starts it and driven from this
// process through its window's controls, under wine with a display of its
// own. Boxes and file dialogs are answered through the answers file, and
// what they showed is read back from the log (gui/win32/test_answers.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mask_cases.h"
#include "qarng_window.h"
#include "run_program_win32.h"
#include "temp_folder_win32.h"

namespace qarn {
namespace {

using testing::QarnGWindow;
using testing::TempFolder;

const std::wstring& QarnGExe() {
  static const std::wstring path = testing::ProgramBesideThis(L"QarnG.exe");
  return path;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::string ToUtf8(const std::wstring& text) {
  std::string bytes(text.size() * 3, '\0');
  bytes.resize(static_cast<std::size_t>(
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          static_cast<int>(bytes.size()), nullptr, nullptr)));
  return bytes;
}

std::wstring FromUtf8(const std::string& bytes) {
  std::wstring text(bytes.size(), L'\0');
  text.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                          static_cast<int>(text.size()))));
  return text;
}

/// One box or dialog as the log holds it.
struct Shown {
  std::wstring title, text, answer;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  return out << ToUtf8(shown.title + L" | " + shown.text + L" | " + shown.answer);
}

/// The answers file and the log, in a folder of their own, named in this
/// process's environment for the QarnG.exe it starts.
class Answers {
 public:
  Answers() {
    SetEnvironmentVariableW(L"QARNG_TEST_ANSWERS", (files_ / L"answers.txt").c_str());
    SetEnvironmentVariableW(L"QARNG_TEST_LOG", (files_ / L"log.txt").c_str());
    // What the window remembers, in a key of this test's own: each test's
    // window starts as a new user's does.
    SetEnvironmentVariableW(L"QARNG_TEST_STATE_KEY", stateKey_.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, stateKey_.c_str());
  }
  ~Answers() {
    SetEnvironmentVariableW(L"QARNG_TEST_ANSWERS", nullptr);
    SetEnvironmentVariableW(L"QARNG_TEST_LOG", nullptr);
    SetEnvironmentVariableW(L"QARNG_TEST_STATE_KEY", nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, stateKey_.c_str());
  }
  Answers(const Answers&) = delete;
  Answers& operator=(const Answers&) = delete;

  /// The next answers, one per box or dialog, replacing any left.
  void Give(const std::vector<std::wstring>& answers) const {
    std::wstring lines;
    for (const std::wstring& answer : answers) lines += answer + L"\n";
    DeleteFileW((files_ / L"answers.txt").c_str());
    if (!lines.empty()) files_.Write(L"answers.txt", ToUtf8(lines));
  }

  /// Every box and dialog shown so far, and forgets them.
  std::vector<Shown> TakeShown() const {
    const std::string log = files_.Read(L"log.txt");
    DeleteFileW((files_ / L"log.txt").c_str());
    std::vector<Shown> shown;
    if (log == "<missing>") return shown;
    std::size_t start = 0;
    for (std::size_t end; (end = log.find('\0', start)) != std::string::npos; start = end + 1) {
      const std::wstring record = FromUtf8(log.substr(start, end - start));
      const std::size_t first = record.find(L'\t');
      const std::size_t last = record.rfind(L'\t');
      shown.push_back({record.substr(0, first), record.substr(first + 1, last - first - 1),
                       record.substr(last + 1)});
    }
    return shown;
  }

  const TempFolder& files() const { return files_; }

 private:
  TempFolder files_;
  std::wstring stateKey_ =
      L"Software\\Quarrin\\QarnG-e2e-" + std::to_wstring(GetCurrentProcessId());
};

POINT Centre(const RECT& bounds) {
  return {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
}

/// The mouse, as the system's input, at `at` on the screen.
void MouseAt(POINT at, DWORD buttons = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
  SendInput(1, &input, sizeof input);
  Sleep(50);
}

void Key(WORD key, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = flags;
  SendInput(1, &input, sizeof input);
  Sleep(50);
}

/// The mouse moved in steps from `from` to `to` with its button held, and
/// released there; `key` (0: none) held from half way to the end, and
/// repeated as a held key repeats (wine also takes the modifier keys' state
/// afresh from the X server as the mouse moves, where none is held).
void MoveHeldMouse(POINT from, POINT to, WORD key = 0) {
  // OLE's drag follows the mouse through its moves: many small ones, as a
  // hand makes them.
  constexpr int kSteps = 20;
  for (int step = 1; step <= kSteps; ++step) {
    if (key != 0 && step >= kSteps / 2) Key(key, 0);
    MouseAt({from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps});
  }
  MouseAt(to);
  if (key != 0) Key(key, 0);
  MouseAt(to, MOUSEEVENTF_LEFTUP);
  if (key != 0) Key(key, KEYEVENTF_KEYUP);
}

/// Pressed at `from`, dragged to `to` and released there.
void DragWithMouse(POINT from, POINT to, WORD key = 0) {
  MouseAt(from);
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  MoveHeldMouse(from, to, key);
}

/// A drop lands and its box shows after the mouse is released: `done` is
/// waited for, and a drop that must change nothing has at least half a
/// second to show that it did not.
template <typename Done>
void AwaitDrop(Done done) {
  Sleep(500);
  testing::WaitUntil(done);
}

/// The drag's source in this process: the mouse's left button carries it.
class FileDragSource final : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    *out = id == IID_IUnknown || id == IID_IDropSource ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives on the stack
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) == 0 ? DRAGDROP_S_DROP : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

/// Drags files of one folder from this process onto `to` as Explorer does:
/// the shell's data object of the files (CF_HDROP among its formats), and
/// DoDragDrop run on this thread, which a small window of its own at the
/// screen's corner lets take the mouse, while another thread moves the
/// mouse. The effect the target gave back; nullopt when the drag could not
/// start.
std::optional<DWORD> DragFilesFromThisProcess(const std::vector<std::wstring>& paths, POINT to) {
  struct Ole {
    Ole() { OleInitialize(nullptr); }
    ~Ole() { OleUninitialize(); }
  } ole;
  std::vector<ITEMIDLIST*> items;
  for (const std::wstring& path : paths) {
    ITEMIDLIST* item = nullptr;
    if (SUCCEEDED(SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr)))
      items.push_back(item);
  }
  IShellFolder* parent = nullptr;
  IDataObject* data = nullptr;
  std::vector<PCUITEMID_CHILD> children;
  for (ITEMIDLIST* item : items) children.push_back(ILFindLastID(item));
  if (items.size() == paths.size() &&
      SUCCEEDED(
          SHBindToParent(items[0], IID_IShellFolder, reinterpret_cast<void**>(&parent), nullptr))) {
    parent->GetUIObjectOf(nullptr, static_cast<UINT>(children.size()), children.data(),
                          IID_IDataObject, nullptr, reinterpret_cast<void**>(&data));
    parent->Release();
  }
  for (ITEMIDLIST* item : items) CoTaskMemFree(item);
  if (data == nullptr) return std::nullopt;

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = L"QarnGTestDragSource";
  RegisterClassW(&windowClass);
  const POINT from{20, 20};
  const HWND source =
      CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0,
                      40, 40, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(source);
  const HANDLE dragging = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread hand([&] {
    MouseAt(from);
    MouseAt(from, MOUSEEVENTF_LEFTDOWN);
    WaitForSingleObject(dragging, testing::kPatienceMs);
    MoveHeldMouse(from, to);
  });
  // OLE reads the button from this thread's state of the keys: the press
  // must have come here first.
  bool pressed = false;
  testing::WaitUntil([&pressed] {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      pressed = pressed || message.message == WM_LBUTTONDOWN;
      DispatchMessageW(&message);
    }
    return pressed;
  });
  SetEvent(dragging);
  FileDragSource dropSource;
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result =
      pressed ? DoDragDrop(data, &dropSource, DROPEFFECT_MOVE | DROPEFFECT_COPY, &effect) : E_FAIL;
  hand.join();
  CloseHandle(dragging);
  DestroyWindow(source);
  data->Release();
  if (FAILED(result)) return std::nullopt;
  return effect;
}

/// Keys pressed and released as the system's input: each of `keys` down in
/// order, then up in the opposite order.
void PressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (const WORD key : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *key;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  Sleep(100);
}

void ClickWithMouse(POINT at) {
  for (const DWORD buttons : {DWORD{0}, DWORD{MOUSEEVENTF_LEFTDOWN}, DWORD{MOUSEEVENTF_LEFTUP}}) {
    MouseAt(at, buttons);
  }
}

std::unique_ptr<QarnGWindow> StartQarnG(const std::wstring& arguments) {
  return QarnGWindow::Start(Quoted(QarnGExe()) + (arguments.empty() ? L"" : L" " + arguments));
}

TEST(QarnGWindow, OrdersTheFolderOnlyAfterTheQuestionIsAnsweredYes) {
  // The Order button and File, "Execute order" start the same run.
  for (const int trigger : {IDC_BTN1, IDM_EXECUTEORDER1}) {
    SCOPED_TRACE(trigger);
    const Answers answers;
    TempFolder dir;
    dir.Write(L"a.txt");
    dir.Write(L"c.pdf");
    dir.Write(L"notes");
    const auto window = StartQarnG(Quoted(dir.path()));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Status(), L"Selected Folder: " + dir.path());
    EXPECT_FALSE(window->Enabled(IDC_BTN1));
    EXPECT_EQ(window->ListRows(), 3);

    window->ChooseSortType(1);
    EXPECT_EQ(window->Text(IDC_CBB1), L"Sort by file name extension");
    EXPECT_TRUE(window->Enabled(IDC_BTN1));
    const auto order = [&] {
      trigger == IDC_BTN1 ? window->Click(IDC_BTN1) : window->Menu(trigger);
    };
    const std::wstring question =
        L"Continue Moving files: *.* older then 0 days \n\rSort by file name "
        L"extension into subfolders in: " +
        dir.path() + L" ?";

    answers.Give({L"No"});
    order();
    EXPECT_EQ(answers.TakeShown(), (std::vector<Shown>{{L"Confirm", question, L"No"}}));
    EXPECT_EQ(dir.Tree(), (std::set<std::wstring>{L"a.txt", L"c.pdf", L"notes"}));
    EXPECT_EQ(window->Status(), L"Selected Folder: " + dir.path());

    answers.Give({L"Yes"});
    order();
    EXPECT_EQ(answers.TakeShown(), (std::vector<Shown>{{L"Confirm", question, L"Yes"}}));
    EXPECT_EQ(dir.Tree(), (std::set<std::wstring>{L"txt\\", L"txt\\a.txt", L"pdf\\", L"pdf\\c.pdf",
                                                  L"noExt\\", L"noExt\\notes"}));
    EXPECT_EQ(window->Status(), L"Finished ! 3 moved");
    EXPECT_EQ(window->ListRows(), 3);  // the new subfolders, and no file left

    window->Menu(IDM_EXIT1);
    EXPECT_EQ(window->WaitForExit(testing::kPatienceMs), 0u);
  }
}

TEST(QarnGWindow, CancelStopsARunBetweenFilesAndItsJournalTakesBackJustWhatMoved) {
  // More files than a journal writes down at once, so that the run is in
  // its middle when the cancel comes.
  constexpr int kFiles = 4000;
  const Answers answers;
  TempFolder dir;
  std::set<std::wstring> before;
  for (int i = 0; i < kFiles; ++i) {
    const std::wstring name = L"f" + std::to_wstring(10000 + i) + L".txt";
    dir.Write(name);
    before.insert(name);
  }
  const auto window = StartQarnG(Quoted(dir.path()));
  ASSERT_NE(window, nullptr);
  window->WaitForList();
  window->ChooseSortType(1);

  answers.Give({L"Yes"});
  // The click that starts the run returns once the run has ended: posted,
  // so that this process can watch the status bar meanwhile.
  PostMessageW(window->Control(IDC_BTN1), BM_CLICK, 0, 0);
  ASSERT_TRUE(testing::WaitUntil(
      [&] { return window->Status().find(L" moved to: ") != std::wstring::npos; }));
  EXPECT_EQ(window->Text(IDC_BTN1), L"Cancel");
  EXPECT_FALSE(window->Enabled(IDC_EDT1));
  window->Click(IDC_BTN1);
  ASSERT_TRUE(testing::WaitUntil([&] { return window->Text(IDC_BTN1) == L"Order >>"; }));

  int left = 0;
  for (const std::wstring& entry : dir.Tree()) left += before.count(entry) != 0 ? 1 : 0;
  const int moved = kFiles - left;
  EXPECT_GT(moved, 0);
  EXPECT_GT(left, 0);
  EXPECT_EQ(window->Status(), L"Cancelled: " + std::to_wstring(moved) + L" moved");
  EXPECT_TRUE(window->Enabled(IDC_EDT1));
  EXPECT_EQ(answers.TakeShown().size(), 1u);  // the question only

  // The journal holds exactly the moves made: the undo takes each back.
  answers.Give({L"Yes"});
  window->Menu(IDM_UNDOLASTORDER1);
  EXPECT_EQ(window->Status(), L"Finished ! " + std::to_wstring(moved) + L" moved back");
  EXPECT_EQ(dir.Tree(), before);
}

// A picture of tests/support/make_photos.sh (a ctest fixture on Linux, found
// in QARN_PHOTOS), taken in 2019 and modified in 2023.
TEST(QarnGWindow, OffersTheSortTypesByDateTakenAndOrdersByOne) {
  wchar_t photos[MAX_PATH] = L"";
  const DWORD length = GetEnvironmentVariableW(L"QARN_PHOTOS", photos, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) GTEST_SKIP() << "the test pictures were not made";
  const Answers answers;
  TempFolder dir;
  ASSERT_TRUE(CopyFileW((std::wstring(photos) + L"\\files\\old.jpg").c_str(),
                        (dir / L"old.jpg").c_str(), TRUE));
  const auto window = StartQarnG(Quoted(dir.path()));
  ASSERT_NE(window, nullptr);
  const wchar_t* const items[] = {L"Sort by file date taken", L"Sort by file year taken",
                                  L"Sort by file year.month taken"};
  for (int item = 8; item <= 10; ++item) {
    window->ChooseSortType(item);
    EXPECT_EQ(window->Text(IDC_CBB1), items[item - 8]);
    EXPECT_TRUE(window->Enabled(IDC_BTN1));
  }

  window->ChooseSortType(9);
  answers.Give({L"Yes"});
  window->Click(IDC_BTN1);
  EXPECT_TRUE(testing::WaitUntil([&] { return window->Status() == L"Finished ! 1 moved"; }));
  EXPECT_EQ(answers.TakeShown().size(), 1u);
  EXPECT_EQ(dir.Tree(), (std::set<std::wstring>{L"2019\\", L"2019\\old.jpg"}));

  window->Menu(IDM_EXIT1);
  EXPECT_EQ(window->WaitForExit(testing::kPatienceMs), 0u);
}

TEST(QarnGWindow, StartsWithoutAFolderOrOnAMissingOne) {
  const Answers answers;
  TempFolder dir;
  struct Case {
    std::wstring arguments;
    std::vector<Shown> atStart;
  };
  const Case cases[] = {
      {L"", {}},
      {Quoted(dir / L"missing"), {{L"Error", L"Target folder doesn't exists", L"Ok"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.arguments));
    const auto window = StartQarnG(c.arguments);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(answers.TakeShown(), c.atStart);
    EXPECT_EQ(window->Status(), L"");
    // With no folder selected, the run asks nothing.
    window->ChooseSortType(0);
    window->Click(IDC_BTN1);
    EXPECT_EQ(answers.TakeShown(),
              (std::vector<Shown>{{L"Warning", L"Please select a folder to order", L"Ok"}}));
  }
}

// The names Win32's path parsing would change (a trailing dot or blank, a
// device's name), and Windows' own files, which stay where they are.
TEST(QarnGWindow, OrdersNamesAsListedAndLeavesSystemFilesWhereTheyAre) {
  const Answers answers;
  TempFolder dir;
  for (const wchar_t* name : {L"a.txt", L"notes.", L"trailing .txt ", L"CON.txt", L"aux"}) {
    dir.Write(name);
  }
  dir.Write(L"desktop.ini", "[.ShellClassInfo]");
  dir.SetAttributes(L"desktop.ini", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
  const auto window = StartQarnG(Quoted(dir.path()));
  ASSERT_NE(window, nullptr);
  window->WaitForList();
  window->ChooseSortType(1);  // by extension

  answers.Give({L"Yes"});
  window->Click(IDC_BTN1);
  // The question only: a file already in its key's folder, and a system
  // file, are no failure, so no warning follows.
  EXPECT_EQ(answers.TakeShown().size(), 1u);
  // "notes." (an empty extension) and desktop.ini stay; the key "txt " of
  // "trailing .txt " is the folder txt, as Windows reads the name.
  EXPECT_EQ(dir.Tree(), (std::set<std::wstring>{L"txt\\", L"txt\\a.txt", L"txt\\CON.txt",
                                                L"txt\\trailing .txt ", L"noExt\\",
                                                L"noExt\\aux", L"notes.", L"desktop.ini"}));
  EXPECT_EQ(window->Status(), L"Finished ! 4 moved, 2 already in place");
}

TEST(QarnGWindow, TheSplitterShiftsTheBorderBetweenTheTreeAndTheList) {
  const Answers answers;
  TempFolder dir;
  const auto window = StartQarnG(Quoted(dir.path()));
  ASSERT_NE(window, nullptr);
  // At a size of the test's own: a window's default size shrinks as the
  // system cascades the windows of the session, and the bar stops short of
  // the window's edge.
  window->WaitForList();
  SetWindowPos(window->form(), nullptr, 0, 0, 1000, 700,
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  const HWND bar = window->Control(IDC_SPL1);
  const auto bounds = [&](HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, window->form(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  const auto treeWidth = [&] {
    const RECT tree = bounds(window->Control(IDC_TV1));
    return static_cast<int>(tree.right - tree.left);
  };
  // As a mouse does: pressed on the bar, moved while held, let go. The tree
  // then ends where the bar begins.
  const auto drag = [&](int by) {
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 20));
    SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1 + by, 20));
    SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(1 + by, 20));
  };
  const LONG barBefore = bounds(bar).left;
  drag(80);
  EXPECT_EQ(bounds(bar).left, barBefore + 80);
  EXPECT_EQ(treeWidth(), bounds(bar).left);
  EXPECT_EQ(bounds(window->Control(IDC_LV1)).left, bounds(bar).right);
  // Never past the window's edge: the list keeps some width.
  drag(5000);
  EXPECT_GT(bounds(bar).left, barBefore + 80);
  RECT client{};
  GetClientRect(window->form(), &client);
  EXPECT_LT(bounds(bar).right, client.right);
  // A move without the button held moves nothing.
  const LONG kept = bounds(bar).left;
  SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(-200, 20));
  EXPECT_EQ(bounds(bar).left, kept);
}

TEST(QarnGWindow, SavesAndLoadsTheSettings) {
  const Answers answers;
  TempFolder dir;
  const std::wstring file = answers.files() / L"mine.ini";
  const auto window = StartQarnG(Quoted(dir.path()));
  ASSERT_NE(window, nullptr);
  window->Type(IDC_EDT1, L"*.jpg");
  window->ChooseSortType(4);
  window->Click(IDC_CHK1);
  EXPECT_TRUE(window->Enabled(IDC_EDT2));
  window->Type(IDC_EDT2, L"30");

  answers.Give({file});
  window->Menu(IDM_SAVESETTINGS1);
  EXPECT_EQ(answers.TakeShown(), (std::vector<Shown>{{L"Save Settings", L"Settings.ini", file}}));
  EXPECT_EQ(answers.files().Read(L"mine.ini"),
            "[Settings]\r\nfolder=" + ToUtf8(dir.path()) +
                "\r\nmask=*.jpg\r\nsortingby=4\r\nuseage=1\r\nolderthan=30\r\njournal=1\r\n");

  // Everything put back as it was at the start, then loaded again.
  window->Type(IDC_EDT1, L"*.*");
  window->ChooseSortType(0);
  window->Click(IDC_CHK1);
  EXPECT_EQ(window->Text(IDC_EDT2), L"0");
  answers.Give({file});
  window->Menu(IDM_LOADSETTINGS1);
  EXPECT_EQ(answers.TakeShown(), (std::vector<Shown>{{L"Open settings", L"Settings.ini", file}}));
  EXPECT_EQ(window->Text(IDC_EDT1), L"*.jpg");
  EXPECT_EQ(window->SortItem(), 4);
  EXPECT_EQ(window->Text(IDC_CBB1), L"Sort by file year.month modified");
  EXPECT_TRUE(window->Ticked());
  EXPECT_EQ(window->Text(IDC_EDT2), L"30");
  EXPECT_EQ(window->Status(), L"Selected Folder: " + dir.path());

  // Each dialog proposes the file last chosen in it; a cancelled one
  // changes nothing.
  answers.Give({L""});
  window->Menu(IDM_SAVESETTINGS1);
  EXPECT_EQ(answers.TakeShown(), (std::vector<Shown>{{L"Save Settings", file, L""}}));

  // A folder made after the tree read its parent (the temporary folder,
  // on the way down to `dir`) loads all the same.
  const TempFolder later;
  const std::wstring laterFile = answers.files() / L"later.ini";
  answers.files().Write(L"later.ini", "[Settings]\r\nfolder=" + ToUtf8(later.path()) +
                                          "\r\nmask=*.png\r\nsortingby=2\r\n");
  answers.Give({laterFile});
  window->Menu(IDM_LOADSETTINGS1);
  EXPECT_EQ(answers.TakeShown(), (std::vector<Shown>{{L"Open settings", file, laterFile}}));
  EXPECT_EQ(window->Status(), L"Selected Folder: " + later.path());
  EXPECT_EQ(window->Text(IDC_EDT1), L"*.png");
  EXPECT_EQ(window->SortItem(), 2);

  // F5 reads the open folders again: the temporary folder, open above the
  // selected one, shows a folder made since.
  const int shown = window->TreeChildCount({TVGN_PARENT});
  const TempFolder another;
  PostMessageW(window->Control(IDC_TV1), WM_KEYDOWN, VK_F5, 0);
  EXPECT_TRUE(testing::WaitUntil([&] { return window->TreeChildCount({TVGN_PARENT}) > shown; }));
  EXPECT_EQ(window->Status(), L"Selected Folder: " + later.path());
}

/// The names of the files in %LOCALAPPDATA%\Quarrin that end in `suffix`.
std::set<std::wstring> JournalFiles(const std::wstring& suffix) {
  wchar_t base[MAX_PATH] = L"";
  GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search =
      FindFirstFileW((std::wstring(base) + L"\\Quarrin\\*" + suffix).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.insert(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

/// The window the program opens beside its own: the preview.
HWND AwaitPreview() {
  HWND preview = nullptr;
  testing::WaitUntil([&preview] {
    preview = FindWindowW(QARNG_PREVIEW_CLASS, nullptr);
    return preview != nullptr && IsWindowVisible(preview);
  });
  return preview != nullptr && IsWindowVisible(preview) ? preview : nullptr;
}

TEST(QarnGWindow, PreviewsARunThenTakesItBackFromItsJournal) {
  const Answers answers;
  TempFolder dir;
  dir.Write(L"a.txt");
  dir.Write(L"c.pdf");
  // By first character, ".profile" is where it belongs (Windows drops the
  // dot that ends "notes.", the name that shows it by extension).
  dir.Write(L".profile");
  const auto window = StartQarnG(Quoted(dir.path()));
  ASSERT_NE(window, nullptr);
  window->ChooseSortType(2);
  const std::set<std::wstring> before = {L"a.txt", L"c.pdf", L".profile"};

  // The preview opens its own window, modal: the menu command is posted, as
  // a click would leave it, so that this process is not held while it is open.
  PostMessageW(window->form(), WM_COMMAND, MAKEWPARAM(IDM_PREVIEWORDER1, 0), 0);
  const HWND preview = AwaitPreview();
  ASSERT_NE(preview, nullptr);
  const HWND list = GetDlgItem(preview, IDC_PREVIEW_LIST);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  wchar_t counts[256] = L"";
  GetDlgItemTextW(preview, IDC_PREVIEW_COUNTS, counts, 256);
  EXPECT_EQ(std::wstring(counts), L"2 files would move, 0 would not move, 1 is already in place");
  EXPECT_FALSE(IsWindowEnabled(window->form()));
  PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
  testing::WaitUntil([preview] { return !IsWindow(preview); });
  EXPECT_FALSE(IsWindow(preview));
  EXPECT_TRUE(IsWindowEnabled(window->form()));
  EXPECT_EQ(dir.Tree(), before);
  EXPECT_EQ(answers.TakeShown(), std::vector<Shown>{});  // a preview asks nothing

  const std::set<std::wstring> journals = JournalFiles(L".journal");
  answers.Give({L"Yes"});
  window->Menu(IDM_EXECUTEORDER1);
  EXPECT_EQ(dir.Tree(),
            (std::set<std::wstring>{L"a\\", L"a\\a.txt", L"c\\", L"c\\c.pdf", L".profile"}));
  std::set<std::wstring> written;
  for (const std::wstring& name : JournalFiles(L".journal")) {
    if (journals.count(name) == 0) written.insert(name);
  }
  ASSERT_EQ(written.size(), 1u);
  const std::wstring run = written.begin()->substr(0, written.begin()->size() - 8);
  answers.TakeShown();

  answers.Give({L"Yes"});
  window->Menu(IDM_UNDOLASTORDER1);
  const std::vector<Shown> shown = answers.TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, L"Confirm");
  EXPECT_EQ(shown[0].text.rfind(L"Take back the order of " + dir.path() + L" made on ", 0), 0u);
  EXPECT_EQ(dir.Tree(), before);
  EXPECT_EQ(JournalFiles(L".undone").count(run + L".undone"), 1u);
  EXPECT_EQ(window->Status(), L"Finished ! 2 moved back");
}

TEST(QarnGWindow, RenamesAFileOfTheListInPlaceWithoutReplacingOrMovingIt) {
  const std::wstring characters =
      L"A file name can't contain any of the following characters:\n\r\\ / : * ? \" < > |";
  struct Case {
    std::wstring name;
    std::set<std::wstring> files;
    std::wstring refusal;  // empty: renamed
  };
  // The list's folder, "inbox", lies in a folder of its own: whatever left
  // it would show there.
  const std::set<std::wstring> unchanged = {L"inbox\\", L"inbox\\jpg\\", L"inbox\\a.txt",
                                            L"inbox\\b.txt"};
  const Case cases[] = {
      {L"c.txt", {L"inbox\\", L"inbox\\jpg\\", L"inbox\\b.txt", L"inbox\\c.txt"}, L""},
      {L"b.txt", unchanged, L"Can't rename a.txt: File already exists."},  // a name that is taken
      // A rename never moves the file into a subfolder or out of its folder.
      {L"jpg\\renamed.txt", unchanged, characters},
      {L"..\\escaped.txt", unchanged, characters},
      {L"..", unchanged, L"A file name can't be empty or only dots."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    const Answers answers;
    TempFolder dir;
    dir.MakeFolder(L"inbox");
    dir.MakeFolder(L"inbox\\jpg");
    dir.Write(L"inbox\\a.txt");
    dir.Write(L"inbox\\b.txt");
    const auto window = StartQarnG(Quoted(dir / L"inbox"));
    ASSERT_NE(window, nullptr);
    window->RenameListRow(1, c.name);  // the rows in name order: jpg, then a.txt
    EXPECT_EQ(dir.Tree(), c.files);
    EXPECT_EQ(dir.Read(L"inbox\\b.txt"), "inbox\\b.txt");  // never replaced
    const std::vector<Shown> shown = answers.TakeShown();
    if (c.refusal.empty()) {
      EXPECT_TRUE(shown.empty());
      // The row keeps its place until the list is next sorted.
      EXPECT_EQ(window->ListNames(), (std::vector<std::wstring>{L"jpg", L"c.txt", L"b.txt"}));
    } else {
      EXPECT_EQ(shown, (std::vector<Shown>{{L"Quarrin", c.refusal, L"Ok"}}));
      // The row keeps the name the file has.
      EXPECT_EQ(window->ListNames(), (std::vector<std::wstring>{L"jpg", L"a.txt", L"b.txt"}));
    }
  }
}

TEST(QarnGWindow, EnterOpensAFolderOfTheListAndDoesNothingOnAFile) {
  const Answers answers;
  TempFolder dir;
  dir.MakeFolder(L"jpg");
  dir.Write(L"jpg\\photo.jpg");
  dir.Write(L"notes.txt");
  const auto window = StartQarnG(Quoted(dir.path()));
  ASSERT_NE(window, nullptr);
  // The file first: the list, focused by the click, stays where it is.
  ClickWithMouse(Centre(window->ListRowOnScreen(1)));
  PressKeys({VK_RETURN});
  EXPECT_EQ(window->Status(), L"Selected Folder: " + dir.path());
  EXPECT_EQ(window->ListNames(), (std::vector<std::wstring>{L"jpg", L"notes.txt"}));
  // The keys go through the window's dialog keys as a person's do.
  ClickWithMouse(Centre(window->ListRowOnScreen(0)));
  PressKeys({VK_RETURN});
  testing::WaitUntil([&] { return window->Status() == L"Selected Folder: " + (dir / L"jpg"); });
  EXPECT_EQ(window->Status(), L"Selected Folder: " + (dir / L"jpg"));
  EXPECT_EQ(window->ListNames(), std::vector<std::wstring>{L"photo.jpg"});
  EXPECT_TRUE(answers.TakeShown().empty());
}

TEST(QarnGWindow, StartsAgainWhereItWasClosedOnTheLastFolder) {
  const Answers answers;
  TempFolder dir;
  dir.MakeFolder(L"inbox");
  dir.Write(L"inbox\\a.txt");
  const RECT moved{40, 30, 40 + 700, 30 + 450};
  {
    const auto window = StartQarnG(Quoted(dir / L"inbox"));
    ASSERT_NE(window, nullptr);
    window->WaitForList();
    SetWindowPos(window->form(), nullptr, moved.left, moved.top, moved.right - moved.left,
                 moved.bottom - moved.top, SWP_NOZORDER);
    window->Menu(IDM_EXIT1);
    ASSERT_EQ(window->WaitForExit(testing::kPatienceMs), 0u);
  }
  {
    // No folder named: the last one opens, in the place the window had.
    const auto window = StartQarnG(L"");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Status(), L"Selected Folder: " + (dir / L"inbox"));
    EXPECT_EQ(window->ListNames(), std::vector<std::wstring>{L"a.txt"});
    RECT bounds{};
    GetWindowRect(window->form(), &bounds);
    EXPECT_TRUE(EqualRect(&bounds, &moved))
        << bounds.left << "," << bounds.top << " " << bounds.right << "," << bounds.bottom;
    window->Menu(IDM_EXIT1);
    ASSERT_EQ(window->WaitForExit(testing::kPatienceMs), 0u);
  }
  // A folder gone since: the window starts on none, and says nothing of it.
  ASSERT_TRUE(DeleteFileW((dir / L"inbox\\a.txt").c_str()));
  ASSERT_TRUE(RemoveDirectoryW((dir / L"inbox").c_str()));
  const auto window = StartQarnG(L"");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Status(), L"");
  EXPECT_TRUE(answers.TakeShown().empty());
}

/// A place of the window a drag starts or ends at: a row of the list, the
/// list's background below its rows, or a node of the tree by its steps
/// from the selected one (TreeNodeOnScreen).
struct Spot {
  static constexpr int kTree = -1;
  static constexpr int kListBackground = -2;
  int row = kTree;
  std::vector<int> steps;

  POINT On(const QarnGWindow& window) const {
    if (row >= 0) return Centre(window.ListRowOnScreen(row));
    if (row == kTree) return Centre(window.TreeNodeOnScreen(steps));
    RECT list{};
    GetWindowRect(window.Control(IDC_LV1), &list);
    return {(list.left + list.right) / 2, list.bottom - 20};
  }
};

/// dir\inbox, which the window shows, holds the folder "box" (row 0 of the
/// list) and a.txt (row 1); beside inbox in the tree lie "archive" and "old".
void MakeInbox(const TempFolder& dir) {
  dir.MakeFolder(L"archive");
  dir.MakeFolder(L"inbox");
  dir.MakeFolder(L"inbox\\box");
  dir.Write(L"inbox\\a.txt");
  dir.MakeFolder(L"old");
  dir.Write(L"old\\x.txt");
}
const std::set<std::wstring> kInboxAtStart = {L"archive\\",    L"inbox\\", L"inbox\\box\\",
                                              L"inbox\\a.txt", L"old\\",   L"old\\x.txt"};

const Spot kArchive{Spot::kTree, {TVGN_PARENT, TVGN_CHILD}};
const Spot kInbox{Spot::kTree, {}};
const Spot kOld{Spot::kTree, {TVGN_PARENT, TVGN_CHILD, TVGN_NEXT, TVGN_NEXT}};
const Spot kBoxRow{0, {}};
const Spot kFileRow{1, {}};
const Spot kListBackground{Spot::kListBackground, {}};

TEST(QarnGWindow, MovesWhatIsDraggedInTheWindowOntoAFolderOfTheTreeOrTheList) {
  struct Case {
    const char* what;
    Spot from, to;
    WORD key;
    std::set<std::wstring> after;
    int listRows;
  };
  const Case cases[] = {
      {"a file of the list onto the tree",
       kFileRow,
       kArchive,
       0,
       {L"archive\\", L"archive\\a.txt", L"inbox\\", L"inbox\\box\\", L"old\\", L"old\\x.txt"},
       1},
      {"a file of the list onto a folder of the list",
       kFileRow,
       kBoxRow,
       0,
       {L"archive\\", L"inbox\\", L"inbox\\box\\", L"inbox\\box\\a.txt", L"old\\", L"old\\x.txt"},
       1},
      {"a folder of the tree onto the tree",
       kOld,
       kArchive,
       0,
       {L"archive\\", L"archive\\old\\", L"archive\\old\\x.txt", L"inbox\\", L"inbox\\box\\",
        L"inbox\\a.txt"},
       2},
      {"a folder of the tree onto a folder of the list",
       kOld,
       kBoxRow,
       0,
       {L"archive\\", L"inbox\\", L"inbox\\box\\", L"inbox\\box\\old\\", L"inbox\\box\\old\\x.txt",
        L"inbox\\a.txt"},
       2},
      // Refused: a folder into one below it, and a copy (Ctrl held), which
      // this tool never makes.
      {"a folder of the tree onto a folder below it", kInbox, kBoxRow, 0, kInboxAtStart, 2},
      {"a file of the list with Ctrl held", kFileRow, kArchive, VK_CONTROL, kInboxAtStart, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Answers answers;
    TempFolder dir;
    MakeInbox(dir);
    const auto window = StartQarnG(Quoted(dir / L"inbox"));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->ListRows(), 2);
    DragWithMouse(c.from.On(*window), c.to.On(*window), c.key);
    AwaitDrop([&] { return dir.Tree() == c.after; });
    EXPECT_EQ(dir.Tree(), c.after);
    EXPECT_EQ(answers.TakeShown(), std::vector<Shown>{});
    EXPECT_EQ(window->ListRows(), c.listRows);  // the list shows what is on the disk now
  }
}

TEST(QarnGWindow, ReplacesNothingDroppedOntoATakenNameAndSaysWhy) {
  const Answers answers;
  TempFolder dir;
  MakeInbox(dir);
  dir.Write(L"archive\\a.txt");
  const auto window = StartQarnG(Quoted(dir / L"inbox"));
  ASSERT_NE(window, nullptr);
  DragWithMouse(kFileRow.On(*window), kArchive.On(*window));
  std::vector<Shown> shown;
  AwaitDrop([&] { return !(shown = answers.TakeShown()).empty(); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, L"Quarrin");
  EXPECT_EQ(shown[0].text, L"Can't move a.txt: File already exists.");
  EXPECT_EQ(dir.Read(L"archive\\a.txt"), "archive\\a.txt");
  EXPECT_EQ(dir.Read(L"inbox\\a.txt"), "inbox\\a.txt");
  EXPECT_EQ(window->ListRows(), 2);
}

TEST(QarnGWindow, MovesFilesDroppedFromAnotherProgram) {
  struct Case {
    const char* what;
    std::vector<std::wstring> dragged;  // of dir\outside
    Spot to;
    std::set<std::wstring> moved;  // what arrives, or stays when nothing does
    DWORD effect;
    bool refused;  // a box says why
  };
  const Case cases[] = {
      {"onto a folder of the tree",
       {L"n.txt", L"sub"},
       kArchive,
       {L"archive\\n.txt", L"archive\\sub\\", L"archive\\sub\\s.txt"},
       DROPEFFECT_MOVE,
       false},
      {"onto the list's background",
       {L"n.txt"},
       kListBackground,
       {L"inbox\\n.txt"},
       DROPEFFECT_MOVE,
       false},
      // The one whose name is taken stays, and the source deletes nothing.
      {"onto a taken name",
       {L"a.txt"},
       kListBackground,
       {L"outside\\a.txt"},
       DROPEFFECT_NONE,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Answers answers;
    TempFolder dir;
    MakeInbox(dir);
    dir.MakeFolder(L"outside");
    dir.Write(L"outside\\a.txt");
    dir.Write(L"outside\\n.txt");
    dir.MakeFolder(L"outside\\sub");
    dir.Write(L"outside\\sub\\s.txt");
    const auto window = StartQarnG(Quoted(dir / L"inbox"));
    ASSERT_NE(window, nullptr);
    std::vector<std::wstring> paths;
    for (const std::wstring& name : c.dragged) paths.push_back(dir / (L"outside\\" + name));

    const std::optional<DWORD> effect = DragFilesFromThisProcess(paths, c.to.On(*window));
    ASSERT_TRUE(effect.has_value()) << "the drag did not start";
    EXPECT_EQ(*effect, c.effect);
    std::vector<Shown> shown;
    AwaitDrop([&] {
      const std::set<std::wstring> now = dir.Tree();
      shown = answers.TakeShown();
      return std::includes(now.begin(), now.end(), c.moved.begin(), c.moved.end()) &&
             shown.empty() != c.refused;
    });
    const std::set<std::wstring> now = dir.Tree();
    for (const std::wstring& path : c.moved) EXPECT_EQ(now.count(path), 1u) << ToUtf8(path);
    ASSERT_EQ(shown.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(shown[0].text, L"Can't move a.txt: File already exists.");
      EXPECT_EQ(dir.Read(L"inbox\\a.txt"), "inbox\\a.txt");
    }
  }
}

/// The folders of many files that the test's fixture made
/// (tests/support/make_large_folders.cmake); empty when there are none.
std::wstring LargeFolders() {
  wchar_t path[MAX_PATH] = L"";
  const DWORD length = GetEnvironmentVariableW(L"QARNG_LARGE_FOLDERS", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH ||
      GetFileAttributesW((std::wstring(path) + L"\\made").c_str()) == INVALID_FILE_ATTRIBUTES) {
    return {};
  }
  return path;
}

TEST(QarnGWindow, ListsExactlyTheFilesARunOfTheMaskTakes) {
  const Answers answers;
  TempFolder shown;
  testing::MakeMaskFolder(shown);
  const auto window = StartQarnG(Quoted(shown.path()));
  ASSERT_NE(window, nullptr);
  for (const testing::MaskCase& c : testing::kMaskCases) {
    SCOPED_TRACE(ToUtf8(c.mask));
    window->Type(IDC_EDT1, c.mask);
    ASSERT_EQ(window->Text(IDC_EDT1), c.mask);
    std::vector<std::wstring> names = window->ListNames();
    // The subfolder first, as folders always are; then the files.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), testing::kMaskFolderSubfolder);
    const std::set<std::wstring> listed(names.begin() + 1, names.end());

    TempFolder run;
    testing::MakeMaskFolder(run);
    const testing::ProgramResult result = testing::RunProgram(
        testing::ProgramBesideThis(L"Qarn.exe"), Quoted(run.path()) + L" \"" + c.mask + L"\" -t 0");
    EXPECT_EQ(result.exitCode, 0u) << result.out;
    EXPECT_EQ(listed, testing::TakenFrom(run));
    EXPECT_EQ(listed, c.taken);
  }
  EXPECT_EQ(answers.TakeShown(), std::vector<Shown>{});
}

TEST(QarnGWindow, TheListSaysWhenItsFolderHasGone) {
  const Answers answers;
  TempFolder dir;
  dir.MakeFolder(L"inbox");
  dir.Write(L"inbox\\a.txt");
  const auto window = StartQarnG(Quoted(dir / L"inbox"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ListRows(), 1);
  EXPECT_EQ(window->ListState(), L"");

  ASSERT_TRUE(DeleteFileW((dir / L"inbox\\a.txt").c_str()));
  ASSERT_TRUE(RemoveDirectoryW((dir / L"inbox").c_str()));
  window->PressInList(VK_F5);
  EXPECT_EQ(window->ListState(), L"This folder is not there any more.");
  EXPECT_EQ(window->ListRows(), 0);

  // Back again, it is listed as before.
  dir.MakeFolder(L"inbox");
  window->PressInList(VK_F5);
  EXPECT_EQ(window->ListState(), L"");
  EXPECT_EQ(answers.TakeShown(), std::vector<Shown>{});
}

TEST(QarnGWindow, TheListFollowsFilesThatArriveAndLeave) {
  const Answers answers;
  TempFolder dir;
  dir.MakeFolder(L"inbox");
  dir.Write(L"inbox\\a.txt");
  const auto window = StartQarnG(Quoted(dir / L"inbox"));
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->ListRows(), 1);

  // Another program's files, seen without F5; the wait is only against
  // hanging.
  dir.Write(L"inbox\\b.txt");
  dir.MakeFolder(L"inbox\\sub");
  for (int tries = 0; tries < 12000 && window->ListRows() != 3; ++tries) Sleep(10);
  EXPECT_EQ(window->ListNames(), (std::vector<std::wstring>{L"sub", L"a.txt", L"b.txt"}));
  ASSERT_TRUE(DeleteFileW((dir / L"inbox\\a.txt").c_str()));
  for (int tries = 0; tries < 12000 && window->ListRows() != 2; ++tries) Sleep(10);
  EXPECT_EQ(window->ListNames(), (std::vector<std::wstring>{L"sub", L"b.txt"}));
  EXPECT_EQ(answers.TakeShown(), std::vector<Shown>{});
}

TEST(QarnGWindow, ListsALargeFolderWhileTheWindowAnswers) {
  const std::wstring folders = LargeFolders();
  if (folders.empty()) GTEST_SKIP() << "the large folders were not made (run through ctest)";
  const Answers answers;
  const auto window = StartQarnG(Quoted(folders + L"\\big"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ListRows(), 30041);  // 30,000 .txt, 40 .dat and a folder

  // A new mask reads the folder again; the window answers meanwhile: an
  // answer that comes while the list still says it is reading. A window that
  // read on the window's thread would answer only once the reading was over. (How
  // soon it answers is the list bench's to measure.)
  window->Type(IDC_EDT1, L"*.txt");
  int answered = 0;
  while (window->ListReading()) {
    DWORD_PTR result = 0;
    ASSERT_NE(SendMessageTimeoutW(window->form(), WM_NULL, 0, 0, SMTO_NORMAL, testing::kPatienceMs,
                                  &result),
              0)
        << "the window did not answer while reading";
    if (window->ListReading()) ++answered;
    Sleep(20);
  }
  EXPECT_GT(answered, 0) << "the folder was read before the window was asked";
  EXPECT_EQ(window->ListRows(), 30001);  // the files that match, and the folder
  EXPECT_EQ(answers.TakeShown(), std::vector<Shown>{});
}

TEST(QarnGWindow, ShowsOnlyTheLastFolderChosenWhileAnotherIsRead) {
  const std::wstring folders = LargeFolders();
  if (folders.empty()) GTEST_SKIP() << "the large folders were not made (run through ctest)";
  const Answers answers;
  const std::map<std::wstring, int> rows = {{L"big", 30041}, {L"few", 3}, {L"some", 70}};
  const auto window = StartQarnG(Quoted(folders + L"\\big"));
  ASSERT_NE(window, nullptr);
  // Each folder beside it in turn, at once, while "big" is being read.
  window->SelectTreeNode({TVGN_PARENT, TVGN_CHILD});
  window->SelectTreeNode({TVGN_NEXT});
  window->SelectTreeNode({TVGN_NEXT});
  const std::wstring prefix = L"Selected Folder: " + folders + L"\\";
  if (window->Status() == prefix + L"big") window->SelectTreeNode({TVGN_PREVIOUS});
  const std::wstring status = window->Status();
  ASSERT_EQ(status.rfind(prefix, 0), 0u) << ToUtf8(status);
  const std::wstring last = status.substr(prefix.size());
  ASSERT_EQ(rows.count(last), 1u) << ToUtf8(last);
  EXPECT_NE(last, L"big");
  EXPECT_EQ(window->ListRows(), rows.at(last));
  Sleep(500);  // nothing of an earlier folder comes late
  EXPECT_EQ(window->ListRowsNow(), rows.at(last));
  EXPECT_EQ(answers.TakeShown(), std::vector<Shown>{});
}

TEST(QarnGWindow, TheShellsMenuOpensOnShiftF10AndRenamesInPlace) {
  const Answers answers;
  TempFolder dir;
  dir.Write(L"a.txt");
  const auto window = StartQarnG(Quoted(dir.path()));
  ASSERT_NE(window, nullptr);
  ClickWithMouse(Centre(window->ListRowOnScreen(0)));  // the row selected, the list focused
  PressKeys({VK_SHIFT, VK_F10});

  // The menu's owner saw the popup open, with the shell's entries.
  std::vector<Shown> shown;
  testing::WaitUntil([&] { return !(shown = answers.TakeShown()).empty(); });
  ASSERT_FALSE(shown.empty()) << "no context menu opened";
  EXPECT_EQ(shown[0].title, L"Context menu");
  std::vector<std::wstring> entries;
  for (std::size_t start = 0; start <= shown[0].text.size();) {
    const std::size_t end = std::min(shown[0].text.find(L'|', start), shown[0].text.size());
    entries.push_back(shown[0].text.substr(start, end - start));
    start = end + 1;
  }
  std::size_t rename = 0;
  while (rename < entries.size() && entries[rename].find(L"Rename") == std::wstring::npos) ++rename;
  ASSERT_LT(rename, entries.size()) << shown[0];
  std::cout << "wine's shell menu: " << shown[0] << "\n";

  // Rename, chosen with the keyboard, edits the row's name in place.
  for (std::size_t step = 0; step <= rename; ++step) PressKeys({VK_DOWN});
  PressKeys({VK_RETURN});
  const HWND edit =
      reinterpret_cast<HWND>(SendMessageW(window->Control(IDC_LV1), LVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr) << "no name is being edited";
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"b.txt"));
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(dir.Tree(), std::set<std::wstring>{L"b.txt"});
}

// The folder context-menu entry in the registry, where the program keeps it:
// per user, so that no administrator rights are needed.
class ContextMenuEntry : public ::testing::Test {
 protected:
  static constexpr const wchar_t* kUserVerbKey = L"Software\\Classes\\Directory\\shell";
  // Below HKEY_CURRENT_USER for this user, HKEY_LOCAL_MACHINE for all users.
  static constexpr const wchar_t* kEntryKey = L"Software\\Classes\\Directory\\shell\\Quarrin...";
  static constexpr const wchar_t* kCommandKey =
      L"Software\\Classes\\Directory\\shell\\Quarrin...\\command";

  void SetUp() override {
    // As in a fresh wine prefix, or for a user who never had an entry: the
    // program must create the folder-verb key itself. None for all users.
    RegDeleteTreeW(HKEY_CURRENT_USER, kUserVerbKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kEntryKey);
    ASSERT_FALSE(Exists(HKEY_CURRENT_USER, kUserVerbKey));
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kUserVerbKey); }

  static bool Exists(HKEY root, const wchar_t* path) {
    HKEY key;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  /// The command Explorer would run for this user, or "<none>".
  static std::wstring StoredCommand() {
    wchar_t command[4096];
    DWORD size = sizeof command;
    if (RegGetValueW(HKEY_CURRENT_USER, kCommandKey, nullptr, RRF_RT_REG_SZ, nullptr, command,
                     &size) != ERROR_SUCCESS) {
      return L"<none>";
    }
    return command;
  }
};

TEST_F(ContextMenuEntry, IsAddedStartsTheWindowOnTheFolderAndIsRemoved) {
  const Answers answers;
  TempFolder dir;
  dir.MakeFolder(L"Bob's best shots");
  const auto window = StartQarnG(L"");
  ASSERT_NE(window, nullptr);

  answers.Give({L"Ok"});
  window->Menu(IDM_ADDTOFOLDERCONTEXTMENU1);
  EXPECT_EQ(
      answers.TakeShown(),
      (std::vector<Shown>{{L"Information", L"Item add to Windows Explorer context menu", L"Ok"}}));
  const std::wstring command = StoredCommand();
  EXPECT_EQ(command, Quoted(QarnGExe()) + L" \"%L\"");
  EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, kEntryKey));

  // Explorer puts the folder's path in place of %L: one with blanks, and a
  // drive root, whose backslash before the closing quote must not escape it.
  for (const std::wstring& folder : {dir / L"Bob's best shots", std::wstring(L"C:\\")}) {
    SCOPED_TRACE(ToUtf8(folder));
    std::wstring line = command;
    line.replace(line.find(L"%L"), 2, folder);
    const auto started = QarnGWindow::Start(line);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->Status(), L"Selected Folder: " + folder);
    EXPECT_EQ(answers.TakeShown(), std::vector<Shown>{});
  }

  answers.Give({L"Ok"});
  window->Menu(IDM_ADDTOFOLDERCONTEXTMENU1);
  EXPECT_EQ(answers.TakeShown(),
            (std::vector<Shown>{
                {L"Information", L"Item removed from Windows Explorer context menu", L"Ok"}}));
  EXPECT_EQ(StoredCommand(), L"<none>");
  EXPECT_FALSE(Exists(HKEY_CURRENT_USER, kEntryKey));
  EXPECT_TRUE(Exists(HKEY_CURRENT_USER, kUserVerbKey));
}

}  // namespace
}  // namespace qarn
