// Qarn.exe run on folders of the Windows drive (under wine, its C: drive),
// its standard output and standard error read through pipes as a script
// would: redirected, so in the ANSI and OEM code pages, lines ending in CR LF.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "mask_cases.h"
#include "quarrin_version.h"
#include "run_program_win32.h"
#include "temp_folder_win32.h"

namespace qarn {
namespace {

using testing::ProgramResult;
using testing::TempFolder;

const std::wstring& QarnExe() {
  static const std::wstring path = testing::ProgramBesideThis(L"Qarn.exe");
  return path;
}

ProgramResult Qarn(const std::wstring& arguments) {
  return testing::RunProgram(QarnExe(), arguments);
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// What a redirected line holds: the text in the ANSI code page.
std::string Ansi(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                      bytes.data(), size, nullptr, nullptr);
  return bytes;
}

std::wstring AsciiUpper(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return text;
}

long long NowUnix() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const unsigned long long ticks =
      (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
}

TEST(QarnExeChecks, MessagesAndExitCodesLeaveTheFolderUntouched) {
  TempFolder dir;
  dir.Write(L"a.txt");
  const std::wstring folder = Quoted(dir.path());
  const std::wstring programFolder = QarnExe().substr(0, QarnExe().rfind(L'\\'));
  struct Case {
    std::wstring arguments;
    std::string line;
    DWORD exitCode;
  };
  const std::vector<Case> cases = {
      {folder + L" *.* -t", "Error, Not enough parameters", 2},
      // The empty argument is dropped before counting.
      {folder + L" \"\" -t 0", "Error, Not enough parameters", 2},
      {folder + L" *.* -t 0 x", "Error, Too many parameters", 2},
      {Quoted(dir / L"a.txt") + L" *.* -t 0", "Error, Folder does not exists", 2},
      {Quoted(dir / L"none") + L" *.* -x z", "Error, Folder does not exists", 2},
      {Quoted(AsciiUpper(programFolder)) + L" *.* -t 0", "Error, Can't run from target folder", 2},
      {folder + L" *.* -MD 0", "Unknown sort type parameter", 2},
      // The backslash before the closing quote does not keep the quote, so
      // the folder ends in a backslash and the switch is the third argument.
      {Quoted(dir.path() + L"\\") + L" *.* -x 0", "Unknown sort type parameter", 2},
      {folder + L" *.* -t 1.5", "Max age parameter must be a number (file older than X days)", 2},
      {folder + L" *.* -t \" 5\"", "Max age parameter must be a number (file older than X days)",
       2},
      {L"--version", "qarn " QARN_VERSION, 0},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Qarn(c.arguments);
    EXPECT_EQ(result.out, c.line + "\r\n") << c.line;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.line;
    EXPECT_EQ(result.err, "") << c.line;
  }
  EXPECT_EQ(dir.Tree(), std::set<std::wstring>{L"a.txt"});

  // The value overflows only after every check has passed: an unexpected error.
  const ProgramResult overflow = Qarn(folder + L" *.* -t 2147483648");
  EXPECT_EQ(overflow.exitCode, 1u);
  EXPECT_EQ(overflow.out, "");
  EXPECT_EQ(overflow.err, "Qarn: error: '2147483648' is not a valid integer value\r\n");
  EXPECT_EQ(dir.Tree(), std::set<std::wstring>{L"a.txt"});
}

TEST(QarnExeChecks, TheProgramsOwnFolderIsRefusedInEverySpelling) {
  // A copy of Qarn.exe in "bin", run from inside it.
  TempFolder dir;
  dir.MakeFolder(L"bin");
  dir.MakeFolder(L"bin2");
  dir.Write(L"bin2\\b.txt");
  const std::wstring bin = dir / L"bin";
  ASSERT_TRUE(CopyFileW(QarnExe().c_str(), (bin + L"\\Qarn.exe").c_str(), TRUE));
  const std::set<std::wstring> before = dir.Tree();

  std::vector<std::wstring> spellings = {L".",         L".\\",          bin + L"\\",
                                         bin + L"\\.", AsciiUpper(bin), dir / L"bin2\\..\\bin"};
  wchar_t shortName[MAX_PATH];
  const DWORD length = GetShortPathNameW(bin.c_str(), shortName, MAX_PATH);
  if (length > 0 && length < MAX_PATH) spellings.emplace_back(shortName);
  for (const std::wstring& spelling : spellings) {
    const ProgramResult result =
        testing::RunProgram(bin + L"\\Qarn.exe", Quoted(spelling) + L" * -t 0", bin);
    EXPECT_EQ(result.out, "Error, Can't run from target folder\r\n") << Ansi(spelling);
    EXPECT_EQ(result.exitCode, 2u) << Ansi(spelling);
  }
  EXPECT_EQ(dir.Tree(), before);

  // Its neighbour is ordered as usual.
  const ProgramResult neighbour =
      testing::RunProgram(bin + L"\\Qarn.exe", Quoted(dir / L"bin2") + L" * -t 0", bin);
  EXPECT_EQ(neighbour.exitCode, 0u) << neighbour.out;
  EXPECT_TRUE(dir.Tree().count(L"bin2\\txt\\b.txt")) << neighbour.out;
}

TEST(QarnExeChecks, BannerOfTwentyFourLinesEndingInCrLf) {
  const ProgramResult result = Qarn(L"");
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_EQ(result.err, "");
  ASSERT_EQ(result.out.size(), 24u * 66u);
  const std::vector<std::string> lines = result.Lines();
  ASSERT_EQ(lines.size(), 24u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.size(), 64u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
  EXPECT_EQ(lines[5], "# Usage: Qarn [FolderPath] [FilesMask] [-SortType] [OlderThan] #");
  EXPECT_EQ(lines[6], "# Example: Qarn c:\\test *.* -md 100                            #");
}

TEST(QarnExeRun, OrdersByExtensionWithBackslashesInItsLines) {
  // The folder as typed, with and without a trailing backslash: the lines
  // show it exactly, the backslash doubled in the second.
  for (const std::wstring& trailing : {std::wstring(), std::wstring(L"\\")}) {
    TempFolder dir;
    for (const wchar_t* name : {L"Report.PDF", L"archive.tar.gz", L"README"}) dir.Write(name);
    dir.MakeFolder(L"old.txt");
    dir.Write(L"old.txt\\inside.txt");
    const std::wstring folder = dir.path() + trailing;

    const ProgramResult result = Qarn(Quoted(folder) + L" *.* -t 0");

    EXPECT_EQ(result.exitCode, 0u) << result.err;
    std::vector<std::string> lines = result.Lines();
    ASSERT_EQ(lines.size(), 5u) << result.out;
    EXPECT_EQ(lines.front(), "Processing, sort by file extention *.*...");
    EXPECT_EQ(lines.back(), "Finished !");
    std::sort(lines.begin() + 1, lines.end() - 1);
    EXPECT_EQ(lines[1], Ansi(L"file: README moved to: " + folder + L"\\noExt\\"));
    EXPECT_EQ(lines[2], Ansi(L"file: Report.PDF moved to: " + folder + L"\\PDF\\"));
    EXPECT_EQ(lines[3], Ansi(L"file: archive.tar.gz moved to: " + folder + L"\\gz\\"));
    EXPECT_EQ(dir.Tree(), (std::set<std::wstring>{
                              L"PDF\\", L"PDF\\Report.PDF", L"gz\\", L"gz\\archive.tar.gz",
                              L"noExt\\", L"noExt\\README", L"old.txt\\", L"old.txt\\inside.txt"}));
  }
}

TEST(QarnExeRun, TakesTheFilesTheMaskMatchesByItsOwnRules) {
  for (const testing::MaskCase& c : testing::kMaskCases) {
    TempFolder dir;
    testing::MakeMaskFolder(dir);
    const ProgramResult result = Qarn(Quoted(dir.path()) + L" \"" + c.mask + L"\" -t 0");
    EXPECT_EQ(result.exitCode, 0u) << result.out;
    EXPECT_EQ(testing::TakenFrom(dir), c.taken) << Ansi(c.mask);
    EXPECT_TRUE(dir.Tree().count(testing::kMaskFolderSubfolder + L"\\")) << Ansi(c.mask);
  }
}

TEST(QarnExeRun, ANameTakenInTheSubfolderIsNeverReplaced) {
  TempFolder dir;
  dir.Write(L"Report.PDF", "new");
  dir.Write(L"b.pdf", "b");
  dir.MakeFolder(L"PDF");
  dir.Write(L"PDF\\report.pdf", "old");

  const ProgramResult result = Qarn(Quoted(dir.path()) + L" *.pdf -t 0");

  EXPECT_EQ(result.exitCode, 3u);
  const std::vector<std::string> lines = result.Lines();
  ASSERT_EQ(lines.size(), 4u) << result.out;
  const std::string notMoved = Ansi(L"file: Report.PDF not moved to: " + dir.path() + L"\\PDF\\ (");
  const std::string moved = Ansi(L"file: b.pdf moved to: " + dir.path() + L"\\pdf\\");
  EXPECT_TRUE(lines[1].rfind(notMoved, 0) == 0 || lines[2].rfind(notMoved, 0) == 0) << result.out;
  EXPECT_TRUE(lines[1] == moved || lines[2] == moved) << result.out;
  EXPECT_EQ(lines[3], "Finished !");
  EXPECT_EQ(dir.Read(L"Report.PDF"), "new");
  EXPECT_EQ(dir.Read(L"PDF\\report.pdf"), "old");
  EXPECT_EQ(dir.Read(L"PDF\\b.pdf"), "b");
}

TEST(QarnExeRun, AFileWhoseKeyNamesTheFolderItselfIsWhereItBelongs) {
  struct Case {
    std::wstring sortSwitch;
    std::wstring inPlace;
    std::wstring shownTarget;  // after the folder in its line
    std::wstring movedTo;      // where a.txt goes
    bool taken;                // a.txt's name already taken there
  };
  const std::vector<Case> cases = {
      {L"-a", L".profile", L"\\.\\", L"a\\a.txt", false},
      {L"-t", L"notes.", L"\\\\", L"txt\\a.txt", false},
      {L"-a", L".profile", L"\\.\\", L"a\\a.txt", true},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    // The long-path prefix keeps the name's trailing dot, which Windows
    // would otherwise drop.
    const HANDLE file = CreateFileW((L"\\\\?\\" + (dir / c.inPlace)).c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    dir.Write(L"a.txt");
    if (c.taken) {
      dir.MakeFolder(c.movedTo.substr(0, c.movedTo.find(L'\\')));
      dir.Write(c.movedTo, "old");
    }

    const ProgramResult result = Qarn(Quoted(dir.path()) + L" * " + c.sortSwitch + L" 0");

    EXPECT_EQ(result.exitCode, c.taken ? 3u : 0u) << result.out;
    const std::vector<std::string> lines = result.Lines();
    const std::string inPlaceLine = Ansi(L"file: " + c.inPlace + L" not moved to: " + dir.path() +
                                         c.shownTarget + L" (already in that folder)");
    EXPECT_NE(std::find(lines.begin(), lines.end(), inPlaceLine), lines.end()) << result.out;
    EXPECT_TRUE(dir.Tree().count(c.inPlace)) << result.out;
    EXPECT_EQ(dir.Read(c.movedTo), c.taken ? "old" : "a.txt") << result.out;
    DeleteFileW((L"\\\\?\\" + (dir / c.inPlace)).c_str());  // by the name it was made with
  }
}

TEST(QarnExeRun, OrdersByTheWholeFirstCharacter) {
  TempFolder dir;
  const std::wstring smile = L"\U0001F600 smile.png";  // beyond the Basic Multilingual Plane
  const std::wstring summer = L"\u00e9t\u00e9.txt";
  dir.Write(smile);
  dir.Write(summer);
  dir.Write(L"notes.txt");

  const ProgramResult result = Qarn(Quoted(dir.path()) + L" *.* -a 0");

  EXPECT_EQ(result.exitCode, 0u) << result.err;
  EXPECT_EQ(dir.Tree(),
            (std::set<std::wstring>{L"\U0001F600\\", L"\U0001F600\\" + smile, L"\u00e9\\",
                                    L"\u00e9\\" + summer, L"n\\", L"n\\notes.txt"}));
  const std::vector<std::string> lines = result.Lines();
  ASSERT_EQ(lines.size(), 5u) << result.out;
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      Ansi(L"file: " + smile + L" moved to: " + dir.path() + L"\\\U0001F600\\")),
            lines.end())
      << result.out;
}

// The date keys come from the local time at each file's own date: ctest runs
// this under TZ=Europe/Berlin, where the summer file is dated 1 July 00:30
// (UTC+2) and the winter one 1 February 00:30 (UTC+1), whatever the season
// of the run; with the present offset one of them would fall on the day before.
TEST(QarnExeRun, DateKeysFromLocalTimeAtEachFilesDate) {
  TIME_ZONE_INFORMATION zone;
  GetTimeZoneInformation(&zone);
  ASSERT_EQ(zone.Bias, -60) << "expects TZ=Europe/Berlin, as ctest sets it";

  constexpr long long kSummer = 1688164200;   // 2023-06-30 22:30 UTC
  constexpr long long kWinter = 1675207800;   // 2023-01-31 23:30 UTC
  constexpr long long k1975 = 171979200;      // 1975-06-14 12:00 UTC
  constexpr long long kNewYear = 1672529400;  // 2022-12-31 23:30 UTC
  auto shortDate = [](WORD year, WORD month, WORD day) {
    const SYSTEMTIME date{year, month, 0, day, 12, 0, 0, 0};
    wchar_t text[80];
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, text, 80, nullptr);
    std::wstring key = text;
    std::replace(key.begin(), key.end(), L'/', L'-');
    return key;
  };
  struct Case {
    const wchar_t* sortSwitch;
    std::set<std::wstring> tree;
    bool allAtNewYear = false;  // every time of every file New Year's Eve 23:30 UTC
  };
  const std::vector<Case> cases = {
      {L"-mm",
       {L"2023-7\\", L"2023-7\\summer.txt", L"2023-2\\", L"2023-2\\winter.txt", L"1975-6\\",
        L"1975-6\\old.txt"}},
      {L"-my", {L"2023\\", L"2023\\summer.txt", L"2023\\winter.txt", L"1975\\", L"1975\\old.txt"}},
      {L"-md",
       {shortDate(2023, 7, 1) + L"\\", shortDate(2023, 7, 1) + L"\\summer.txt",
        shortDate(2023, 2, 1) + L"\\", shortDate(2023, 2, 1) + L"\\winter.txt",
        shortDate(1975, 6, 14) + L"\\", shortDate(1975, 6, 14) + L"\\old.txt"}},
      // The creation time is local time too: New Year's Eve 23:30 UTC is 2023
      // in Berlin. (Both times alike, since wine reports no creation time of
      // its own but the last-write time.)
      {L"-cm",
       {L"2023-1\\", L"2023-1\\summer.txt", L"2023-1\\winter.txt", L"2023-1\\old.txt"},
       true},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    dir.Write(L"summer.txt");
    dir.Write(L"winter.txt");
    dir.Write(L"old.txt");
    dir.SetTimes(L"summer.txt", c.allAtNewYear ? kNewYear : kSummer, kNewYear);
    dir.SetTimes(L"winter.txt", c.allAtNewYear ? kNewYear : kWinter, kNewYear);
    dir.SetTimes(L"old.txt", c.allAtNewYear ? kNewYear : k1975, kNewYear);

    const ProgramResult result = Qarn(Quoted(dir.path()) + L" *.txt " + c.sortSwitch + L" 0");

    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(dir.Tree(), c.tree) << c.sortSwitch;
  }
}

TEST(QarnExeRun, AgeLimitInWholeDays) {
  TempFolder dir;
  const long long now = NowUnix();
  dir.Write(L"old.txt");
  dir.Write(L"new.txt");
  dir.SetTimes(L"old.txt", now - 5 * 86400 - 600);
  dir.SetTimes(L"new.txt", now - 5 * 86400 + 600);

  const ProgramResult result = Qarn(Quoted(dir.path()) + L" *.* -t 5");

  EXPECT_EQ(result.exitCode, 0u) << result.err;
  EXPECT_EQ(dir.Tree(), (std::set<std::wstring>{L"new.txt", L"txt\\", L"txt\\old.txt"}));
}

TEST(QarnExeRun, OrdersAFolderWhosePathsPassTheOld260CharacterLimit) {
  TempFolder dir;
  std::wstring deep;
  for (wchar_t c : std::wstring(L"abcdef")) {
    deep += std::wstring(50, c);
    dir.MakeFolder(deep);
    deep += L"\\";
  }
  dir.Write(deep + L"report.pdf", "report");
  const std::wstring folder = dir / deep.substr(0, deep.size() - 1);
  ASSERT_GT(folder.size() + std::wstring(L"\\pdf\\report.pdf").size(), 260u);

  const ProgramResult result = Qarn(Quoted(folder) + L" *.* -t 0");

  EXPECT_EQ(result.exitCode, 0u) << result.err;
  EXPECT_EQ(result.Lines().at(1), Ansi(L"file: report.pdf moved to: " + folder + L"\\pdf\\"));
  EXPECT_EQ(dir.Read(deep + L"pdf\\report.pdf"), "report");
}

// The journal of the runs lies in %LOCALAPPDATA%\Quarrin; here the variable
// names a scratch folder for the programs this test starts.
class LocalAppData {
 public:
  LocalAppData() {
    previous_.resize(32768);
    previous_.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", previous_.data(), 32768));
    SetEnvironmentVariableW(L"LOCALAPPDATA", state_.path().c_str());
  }
  ~LocalAppData() {
    SetEnvironmentVariableW(L"LOCALAPPDATA", previous_.empty() ? nullptr : previous_.c_str());
  }
  LocalAppData(const LocalAppData&) = delete;
  LocalAppData& operator=(const LocalAppData&) = delete;
  std::set<std::wstring> Tree() const { return state_.Tree(); }

 private:
  TempFolder state_;
  std::wstring previous_;
};

TEST(QarnExeUndo, APreviewChangesNothingAndAnUndoTakesTheRunBack) {
  LocalAppData state;
  TempFolder dir;
  dir.Write(L"a.txt", "a");
  dir.Write(L"c.jpg", "c");
  dir.MakeFolder(L"txt");
  dir.Write(L"txt\\a.txt", "taken");
  const std::set<std::wstring> before = dir.Tree();
  const std::wstring folder = Quoted(dir.path());

  // Lines of the files in a set: wine lists a folder in the order of the
  // file system below it.
  const auto fileLines = [](const ProgramResult& result) {
    const std::vector<std::string> lines = result.Lines();
    return std::set<std::string>(lines.begin() + 1, lines.end() - 1);
  };
  // The preview gives the words Windows has for a taken name; wine's move
  // says "File already exists." instead, so only the start is compared.
  const ProgramResult preview = Qarn(L"--dry-run " + folder + L" *.* -t 0");
  EXPECT_EQ(preview.exitCode, 3u) << preview.out;
  const std::set<std::string> foretold = fileLines(preview);
  ASSERT_EQ(foretold.size(), 2u) << preview.out;
  EXPECT_EQ(foretold.begin()->rfind(
                Ansi(L"file: a.txt would not move to: " + dir.path() + L"\\txt\\ ("), 0),
            0u)
      << preview.out;
  EXPECT_EQ(*std::next(foretold.begin()),
            Ansi(L"file: c.jpg would move to: " + dir.path() + L"\\jpg\\"));
  EXPECT_EQ(dir.Tree(), before);
  EXPECT_TRUE(state.Tree().empty());

  const ProgramResult run = Qarn(folder + L" *.* -t 0");
  EXPECT_EQ(run.exitCode, 3u) << run.out;
  const std::set<std::string> done = fileLines(run);
  ASSERT_EQ(done.size(), 2u) << run.out;
  EXPECT_EQ(done.begin()->rfind(Ansi(L"file: a.txt not moved to: " + dir.path() + L"\\txt\\ ("), 0),
            0u);
  EXPECT_EQ(*std::next(done.begin()), Ansi(L"file: c.jpg moved to: " + dir.path() + L"\\jpg\\"));
  EXPECT_EQ(dir.Read(L"jpg\\c.jpg"), "c");
  std::size_t journals = 0;
  for (const std::wstring& path : state.Tree()) {
    journals += path.rfind(L"Quarrin\\run-", 0) == 0 && path.ends_with(L".journal");
  }
  EXPECT_EQ(journals, 1u);

  const ProgramResult undo = Qarn(L"--undo " + folder);
  EXPECT_EQ(undo.exitCode, 0u) << undo.out << undo.err;
  EXPECT_EQ(undo.Lines(),
            (std::vector<std::string>{Ansi(L"file: c.jpg moved back to: " + dir.path() + L"\\"),
                                      "Finished !"}));
  // The subfolder the run made is gone; the one that was there stays.
  EXPECT_EQ(dir.Tree(), before);
  EXPECT_EQ(dir.Read(L"c.jpg"), "c");

  const ProgramResult nothing = Qarn(L"--undo " + folder);
  EXPECT_EQ(nothing.exitCode, 2u);
  EXPECT_EQ(nothing.out, Ansi(L"Nothing to undo in " + dir.path()) + "\r\n");
}

// Names Win32 reads otherwise than they are listed (a trailing dot or blank
// dropped, a device): each is the file the listing gave, in every sort type,
// moved or already in its folder, never an ended run, as its preview
// foretells; and the undo puts them back.
TEST(QarnExeUndo, NamesWin32WouldReadOtherwiseAreMovedAndTakenBack) {
  constexpr long long kJune2023 = 1686830400;  // 2023-06-15 12:00 UTC
  const std::vector<std::wstring> names = {L"notes.", L"notes..", L"trailing ", L"CON.txt",
                                           L"aux",    L"nul.",    L"a.txt "};
  wchar_t date[80];
  const SYSTEMTIME june{2023, 6, 0, 15, 12, 0, 0, 0};
  GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &june, nullptr, date, 80, nullptr);
  std::wstring shortDate = date;
  std::replace(shortDate.begin(), shortDate.end(), L'/', L'-');
  struct Case {
    const wchar_t* sortSwitch;
    std::vector<std::wstring> keys;  // each name's, in order; empty: in place
  };
  const std::vector<Case> cases = {
      {L"-t", {L"", L"", L"noExt", L"txt", L"noExt", L"", L"txt "}},
      {L"-a", {L"n", L"n", L"t", L"C", L"a", L"n", L"a"}},
      {L"-my", std::vector<std::wstring>(names.size(), L"2023")},
      {L"-mm", std::vector<std::wstring>(names.size(), L"2023-6")},
      {L"-md", std::vector<std::wstring>(names.size(), shortDate)},
      {L"-cy", std::vector<std::wstring>(names.size(), L"2023")},
  };
  for (const Case& c : cases) {
    LocalAppData state;
    TempFolder dir;
    for (const std::wstring& name : names) {
      dir.Write(name, "x");
      dir.SetTimes(name, kJune2023, kJune2023);
    }
    const std::set<std::wstring> before = dir.Tree();
    std::set<std::string> foretold;
    std::set<std::string> expected;
    std::set<std::wstring> after;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::wstring& key = c.keys[i];
      // A key's subfolder is named as Win32 reads the key: "txt " is "txt".
      std::wstring folder = key;
      while (!folder.empty() && (folder.back() == L'.' || folder.back() == L' ')) folder.pop_back();
      const std::wstring start = L"file: " + names[i];
      if (key.empty()) {
        const std::wstring rest = dir.path() + L"\\\\ (already in that folder)";
        foretold.insert(Ansi(start + L" would not move to: " + rest));
        expected.insert(Ansi(start + L" not moved to: " + rest));
        after.insert(names[i]);
      } else {
        const std::wstring rest = dir.path() + L"\\" + key + L"\\";
        foretold.insert(Ansi(start + L" would move to: " + rest));
        expected.insert(Ansi(start + L" moved to: " + rest));
        after.insert(folder + L"\\");
        after.insert(folder + L"\\" + names[i]);
      }
    }
    const auto fileLines = [&names](const ProgramResult& result) {
      const std::vector<std::string> lines = result.Lines();
      EXPECT_EQ(lines.size(), names.size() + 2) << result.out;
      if (lines.size() < 2) return std::set<std::string>();
      EXPECT_EQ(lines.back(), "Finished !");
      return std::set<std::string>(lines.begin() + 1, lines.end() - 1);
    };

    const ProgramResult preview =
        Qarn(L"--dry-run " + Quoted(dir.path()) + L" * " + c.sortSwitch + L" 0");
    EXPECT_EQ(preview.exitCode, 0u) << preview.out << preview.err;
    EXPECT_EQ(fileLines(preview), foretold) << Ansi(c.sortSwitch);
    EXPECT_EQ(dir.Tree(), before);

    const ProgramResult run = Qarn(Quoted(dir.path()) + L" * " + c.sortSwitch + L" 0");
    EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(fileLines(run), expected) << Ansi(c.sortSwitch);
    EXPECT_EQ(dir.Tree(), after) << Ansi(c.sortSwitch);

    const ProgramResult undo = Qarn(L"--undo " + Quoted(dir.path()));
    EXPECT_EQ(undo.exitCode, 0u) << undo.out << undo.err;
    EXPECT_EQ(dir.Tree(), before) << Ansi(c.sortSwitch) << undo.out;
    for (const std::wstring& name : names) EXPECT_EQ(dir.Read(name), "x");
  }
}

// desktop.ini gives a folder its name and icon in Explorer, and Thumbs.db
// its thumbnails: files with the system attribute stay, in a run and in a
// preview, and that is no failure.
TEST(QarnExeRun, SystemFilesStayWhereTheyAre) {
  TempFolder dir;
  dir.Write(L"desktop.ini", "[.ShellClassInfo]");
  dir.Write(L"Thumbs.db", "thumbs");
  dir.Write(L"hidden.txt", "hidden");
  dir.SetAttributes(L"desktop.ini", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
  dir.SetAttributes(L"Thumbs.db", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
  dir.SetAttributes(L"hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  const std::wstring folder = Quoted(dir.path());
  for (const bool preview : {true, false}) {
    const ProgramResult result = Qarn((preview ? L"--dry-run " : L"") + folder + L" * -t 0");
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    const std::vector<std::string> lines = result.Lines();
    ASSERT_EQ(lines.size(), 5u) << result.out;
    const std::wstring stays = preview ? L" would not move to: " : L" not moved to: ";
    const std::wstring moves = preview ? L" would move to: " : L" moved to: ";
    EXPECT_EQ(std::set<std::string>(lines.begin() + 1, lines.end() - 1),
              (std::set<std::string>{
                  Ansi(L"file: desktop.ini" + stays + dir.path() + L"\\ini\\ (system file)"),
                  Ansi(L"file: Thumbs.db" + stays + dir.path() + L"\\db\\ (system file)"),
                  Ansi(L"file: hidden.txt" + moves + dir.path() + L"\\txt\\")}))
        << preview;
  }
  EXPECT_EQ(dir.Tree(),
            (std::set<std::wstring>{L"desktop.ini", L"Thumbs.db", L"txt\\", L"txt\\hidden.txt"}));
  EXPECT_EQ(dir.Read(L"desktop.ini"), "[.ShellClassInfo]");
}

// Wine knows no 260-character limit; on Windows the manifest lifts it.
TEST(QarnExe, DeclaresLongPathAwarenessInItsManifest) {
  const HMODULE image = LoadLibraryExW(QarnExe().c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr);
  const HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(resource, nullptr);
  const char* data = static_cast<const char*>(LockResource(LoadResource(image, resource)));
  const std::string manifest(data, SizeofResource(image, resource));
  FreeLibrary(image);
  EXPECT_NE(manifest.find("<ws2:longPathAware>true</ws2:longPathAware>"), std::string::npos);
  EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);
}

}  // namespace
}  // namespace qarn
