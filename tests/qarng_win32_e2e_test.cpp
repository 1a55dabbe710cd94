// QarnG.exe started as a person or Explorer starts it and driven from this
// process through its window's controls, under wine with a display of its
// own. Boxes and file dialogs are answered through the answers file, and
// what they showed is read back from the log (gui/win32/test_answers.h).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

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
  }
  ~Answers() {
    SetEnvironmentVariableW(L"QARNG_TEST_ANSWERS", nullptr);
    SetEnvironmentVariableW(L"QARNG_TEST_LOG", nullptr);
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
};

POINT Centre(const RECT& bounds) {
  return {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
}

/// The mouse, as the system's input: pressed at `from`, moved in steps to
/// `to` and released there.
void DragWithMouse(POINT from, POINT to) {
  const auto mouse = [](POINT at, DWORD buttons) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    SendInput(1, &input, sizeof input);
    Sleep(50);
  };
  mouse(from, 0);
  mouse(from, MOUSEEVENTF_LEFTDOWN);
  constexpr int kSteps = 10;
  for (int step = 1; step <= kSteps; ++step) {
    mouse({from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps}, 0);
  }
  mouse(to, MOUSEEVENTF_LEFTUP);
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
    EXPECT_EQ(window->Status(), L"Finished !");
    EXPECT_EQ(window->ListRows(), 3);  // the new subfolders, and no file left

    window->Menu(IDM_EXIT1);
    EXPECT_EQ(window->WaitForExit(10000), 0u);
  }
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
  for (int tries = 0; tries < 200; ++tries) {
    if (const HWND preview = FindWindowW(QARNG_PREVIEW_CLASS, nullptr);
        preview != nullptr && IsWindowVisible(preview)) {
      return preview;
    }
    Sleep(50);
  }
  return nullptr;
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
  for (int tries = 0; tries < 100 && IsWindow(preview); ++tries) Sleep(50);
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
  EXPECT_EQ(window->Status(), L"Finished !");
}

TEST(QarnGWindow, RenamesAFileOfTheListInPlaceWithoutReplacing) {
  struct Case {
    std::wstring name;
    std::set<std::wstring> files;
    bool refused;
  };
  const Case cases[] = {
      {L"c.txt", {L"b.txt", L"c.txt"}, false},
      {L"b.txt", {L"a.txt", L"b.txt"}, true},  // a name that is taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    const Answers answers;
    TempFolder dir;
    dir.Write(L"a.txt");
    dir.Write(L"b.txt");
    const auto window = StartQarnG(Quoted(dir.path()));
    ASSERT_NE(window, nullptr);
    window->RenameListRow(0, c.name);  // the rows in name order: a.txt first
    EXPECT_EQ(dir.Tree(), c.files);
    EXPECT_EQ(dir.Read(L"b.txt"), "b.txt");  // never replaced
    const std::vector<Shown> shown = answers.TakeShown();
    ASSERT_EQ(shown.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(shown[0].title, L"Quarrin");
      EXPECT_EQ(shown[0].text.rfind(L"MoveFileExW(" + (dir / L"a.txt") + L"): ", 0), 0u)
          << shown[0];
    }
  }
}

TEST(QarnGWindow, MovesFilesOfTheListDroppedOnAFolderOfTheTree) {
  const Answers answers;
  TempFolder dir;
  dir.MakeFolder(L"archive");
  dir.MakeFolder(L"inbox");
  dir.Write(L"inbox\\a.txt");
  dir.Write(L"inbox\\b.txt");
  const auto window = StartQarnG(Quoted(dir / L"inbox"));
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->ListRows(), 2);

  // From a.txt, the list's first row, to "archive", the first node below
  // the selected folder's parent.
  DragWithMouse(Centre(window->ListRowOnScreen(0)),
                Centre(window->TreeNodeOnScreen({TVGN_PARENT, TVGN_CHILD})));
  for (int tries = 0; tries < 100 && dir.Read(L"archive\\a.txt") == "<missing>"; ++tries) Sleep(50);
  EXPECT_EQ(dir.Tree(),
            (std::set<std::wstring>{L"archive\\", L"archive\\a.txt", L"inbox\\", L"inbox\\b.txt"}));
  EXPECT_EQ(window->ListRows(), 1);
  EXPECT_EQ(answers.TakeShown(), std::vector<Shown>{});
}

// The folder context-menu entry in the registry, as Explorer reads it.
class ContextMenuEntry : public ::testing::Test {
 protected:
  static constexpr const wchar_t* kVerbKey = L"Directory\\shell";
  static constexpr const wchar_t* kCommandKey = L"Directory\\shell\\Quarrin...\\command";

  void SetUp() override {
    // Windows has the folder-verb key; a fresh wine prefix may not.
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, kVerbKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Directory\\shell\\Quarrin...");
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Directory\\shell\\Quarrin..."); }

  /// The command Explorer would run, or "<none>".
  static std::wstring StoredCommand() {
    wchar_t command[4096];
    DWORD size = sizeof command;
    if (RegGetValueW(HKEY_CLASSES_ROOT, kCommandKey, nullptr, RRF_RT_REG_SZ, nullptr, command,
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
}

}  // namespace
}  // namespace qarn
