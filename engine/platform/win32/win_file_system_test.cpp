// The Windows file system on a real folder (under wine, a folder of its drive).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "file_system.h"
#include "temp_folder_win32.h"

namespace qarn {
namespace {

using testing::TempFolder;

// Wine's ntdll exports wine_get_version and the one in Windows does not. The module is loaded in
// each Win32 process, so GetModuleHandleW finds it without loading anything.
bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// WinFileSystem::OpenFolder only stores the path, so this succeeds for a folder that does not
// exist too; the failure then comes from the first call on the folder. EXPECT is used because
// gtest's ASSERT macros cannot stand in a function that returns a value.
std::unique_ptr<Folder> Open(const Text& path) {
  OpResult error;
  std::unique_ptr<Folder> folder = SystemFileSystem().OpenFolder(path, error);
  EXPECT_TRUE(folder);
  return folder;
}

// For masks that must succeed; a mask that matches nothing counts as success with an empty list.
NameList Listed(Folder& folder, const Text& mask) {
  NameList names;
  EXPECT_TRUE(folder.List(mask, names).ok());
  return names;
}

// WinFolder::List passes on what the search yields, and for a mask such as "*" that includes "."
// and "..". They are dropped here so that the expected sets name real entries only. Collecting
// into a set also frees the tests from the order in which the file system returns names.
template <typename Names>
std::set<Text> WithoutDots(const Names& names) {
  std::set<Text> out;
  for (std::size_t i = 0; i < names.size(); ++i) out.insert(Text(names[i]));
  out.erase(L".");
  out.erase(L"..");
  return out;
}

TEST(WinFolder, ListsByTheMasksOwnRules) {
  TempFolder dir;
  for (const wchar_t* name :
       {L"a.txt", L"B.TXT", L"ab.txt", L"README", L"photo.jpg", L"notes.texts"}) {
    dir.Write(name);
  }
  dir.MakeFolder(L"sub.txt");
  struct Case {
    Text mask;
    std::set<Text> names;
  };
  const std::vector<Case> cases = {
      {L"*.*",
       {L"a.txt", L"B.TXT", L"ab.txt", L"README", L"photo.jpg", L"notes.texts", L"sub.txt"}},
      {L"*", {L"a.txt", L"B.TXT", L"ab.txt", L"README", L"photo.jpg", L"notes.texts", L"sub.txt"}},
      {L"*.txt", {L"a.txt", L"B.TXT", L"ab.txt", L"sub.txt"}},
      {L"?.txt", {L"a.txt", L"B.TXT"}},
      {L"readme", {L"README"}},
      {L"*.png", {}},
      // Not by its 8.3 short name NOTES~1.TEX, as the system's search would.
      {L"*.tex", {}},
      {L"*.", {}},
      {L"", {}},
  };
  auto folder = Open(dir.path());
  for (const Case& c : cases) EXPECT_EQ(WithoutDots(Listed(*folder, c.mask)), c.names) << c.mask;

  // A folder that is not there cannot be listed: that is a failure, not an
  // empty listing.
  NameList names;
  const OpResult missing = Open(dir / L"missing")->List(L"*.*", names);
  EXPECT_EQ(missing.status, Status::NotFound);
  EXPECT_FALSE(missing.message.empty());
  EXPECT_TRUE(names.empty());
}

TEST(WinFileSystem, IdentityIsTheSameForEverySpellingOfAFolder) {
  TempFolder dir;
  dir.MakeFolder(L"Tools");
  dir.MakeFolder(L"Other");
  FileSystem& fs = SystemFileSystem();
  const auto tools = fs.IdentityOf(dir / L"Tools");
  ASSERT_TRUE(tools);
  for (const Text& spelling :
       {dir / L"tools", dir / L"TOOLS\\", dir / L"Tools\\.", dir / L"Other\\..\\Tools"}) {
    EXPECT_EQ(fs.IdentityOf(spelling), tools) << spelling.size();
  }
  wchar_t shortName[MAX_PATH];
  const DWORD length = GetShortPathNameW((dir / L"Tools").c_str(), shortName, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    EXPECT_EQ(fs.IdentityOf(shortName), tools);
  }
  EXPECT_NE(fs.IdentityOf(dir / L"Other"), tools);
  EXPECT_FALSE(fs.IdentityOf(dir / L"missing"));
}

// The cases run in order on one folder, and its final tree and contents are checked after the last
// one. A refused move must leave both the source and the entry in its way as they were.
TEST(WinFolder, MovesWithoutEverReplacing) {
  TempFolder dir;
  dir.Write(L"a.txt", "new a");
  dir.Write(L"b.txt", "b");
  dir.Write(L"c.txt", "c");
  dir.Write(L".profile", "profile");
  dir.MakeFolder(L"txt");
  // Differs from a.txt only in case and content, so the move must be refused for the name, and the
  // content shows later whether it was replaced.
  dir.Write(L"txt\\A.TXT", "old a");
  auto folder = Open(dir.path());

  struct Case {
    Text name;
    Text target;
    Status status;
  };
  const std::vector<Case> cases = {
      // Names are compared as the file system compares them: without case.
      {L"a.txt", L"txt\\a.txt", Status::AlreadyExists},
      {L"b.txt", L"txt\\b.txt", Status::Ok},
      {L"c.txt", L"missing\\c.txt", Status::NotFound},
      // The subfolder "." of an empty key or a key "." is the folder itself.
      {L".profile", L".\\.profile", Status::AlreadyExists},
      {L"gone.txt", L"txt\\gone.txt", Status::NotFound},
  };
  for (const Case& c : cases) {
    const OpResult result = folder->Move(c.name, c.target);
    EXPECT_EQ(result.status, c.status) << c.name;
    // The message must be empty exactly when the move succeeded, so a failure without a
    // description is caught too.
    EXPECT_EQ(result.message.empty(), c.status == Status::Ok) << c.name;
  }
  // Only b.txt has changed place. a.txt, c.txt and .profile are still at the top, as their moves
  // were refused.
  EXPECT_EQ(dir.Tree(), (std::set<std::wstring>{L"a.txt", L"c.txt", L".profile", L"txt\\",
                                                L"txt\\A.TXT", L"txt\\b.txt"}));
  EXPECT_EQ(dir.Read(L"a.txt"), "new a");
  EXPECT_EQ(dir.Read(L"txt\\A.TXT"), "old a");
  EXPECT_EQ(dir.Read(L".profile"), "profile");
}

// Names are taken without regard to case, and a file blocks a directory of its name just as a
// directory does.
TEST(WinFolder, CreatesOneDirectoryAndTestsForIt) {
  TempFolder dir;
  dir.Write(L"noExt");
  auto folder = Open(dir.path());

  EXPECT_EQ(folder->CreateDirectory(L"PDF").status, Status::Ok);
  EXPECT_EQ(folder->CreateDirectory(L"pdf").status, Status::AlreadyExists);
  EXPECT_EQ(folder->CreateDirectory(L"noExt").status, Status::AlreadyExists);
  // CreateDirectoryW makes one level only, so the missing parent "a" makes this fail. The cases
  // for "a" and "a\b" below confirm that neither was left behind.
  EXPECT_EQ(folder->CreateDirectory(L"a\\b").status, Status::NotFound);

  struct Case {
    Text path;
    bool isDirectory;
  };
  const std::vector<Case> cases = {
      {dir / L"PDF", true},
      {dir / L"pdf", true},
      {dir / L".", true},
      // A trailing backslash doubled by the one that joins: still one folder.
      {dir.path() + L"\\\\PDF", true},
      {dir.path() + L"\\", true},
      {dir / L"noExt", false},
      {dir / L"a", false},
      {dir / L"a\\b", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemFileSystem().IsDirectory(c.path), c.isDirectory) << c.path.size();
  }
}

// The creation time is deliberately later than the last write, so that reading one in place of the
// other shows up as a wrong value.
TEST(WinFolder, ExamineReadsBothTimesOfAFile) {
  constexpr long long k1975 = 173448000;  // 1975-07-01 12:00 UTC
  constexpr long long k2001 = 978350400;  // 2001-01-01 12:00 UTC
  TempFolder dir;
  dir.Write(L"old.txt");
  dir.SetTimes(L"old.txt", k1975, k2001);
  dir.MakeFolder(L"sub");
  auto folder = Open(dir.path());

  const EntryInfo file = folder->Examine(L"old.txt");
  EXPECT_FALSE(file.isDirectory);
  // ASSERT stops the test here, because the seconds mean nothing unless the time is known.
  ASSERT_TRUE(file.modifiedKnown);
  EXPECT_EQ(file.modified.seconds, k1975);
  ASSERT_TRUE(file.creationKnown);
  // Wine keeps no creation time of its own on a Linux file system: it reports
  // the last-write time in its place.
  EXPECT_EQ(file.creation.seconds, UnderWine() ? k1975 : k2001);

  EXPECT_TRUE(folder->Examine(L"sub").isDirectory);

  // A missing entry is reported through the result's own fields: neither time is known, and
  // modifiedError says why.
  const EntryInfo gone = folder->Examine(L"gone.txt");
  EXPECT_FALSE(gone.isDirectory);
  EXPECT_FALSE(gone.modifiedKnown);
  EXPECT_FALSE(gone.modifiedError.empty());
  EXPECT_FALSE(gone.creationKnown);
}

// Names Win32 would read otherwise: trailing dots and blanks dropped,
// devices. Each is the entry the listing gave, in a folder whose paths pass
// 260 characters, and goes into a subfolder and back.
TEST(WinFolder, AListedNameIsTheEntryWhateverWin32WouldMakeOfIt) {
  TempFolder dir;
  std::wstring deep;
  for (const wchar_t c : std::wstring(L"abcde")) deep += std::wstring(50, c) + L"\\";
  deep.pop_back();
  std::size_t cut = 0;
  do {
    cut = deep.find(L'\\', cut + 1);
    dir.MakeFolder(deep.substr(0, cut));
  } while (cut != std::wstring::npos);
  ASSERT_GT((dir / deep).size(), 260u);
  const std::vector<std::wstring> names = {
      L"notes.", L"notes..", L"trailing ", L"CON.txt", L"aux", L"nul.", L"a.b. ."};
  for (const std::wstring& name : names) dir.Write(deep + L"\\" + name, "x");
  auto folder = Open(dir / deep);

  EXPECT_EQ(WithoutDots(Listed(*folder, L"*")), std::set<Text>(names.begin(), names.end()));
  for (const std::wstring& name : names) {
    const EntryInfo info = folder->Examine(name);
    EXPECT_FALSE(info.isDirectory) << name.size();
    EXPECT_TRUE(info.modifiedKnown) << name.size();
    EXPECT_TRUE(info.creationKnown) << name.size();
    EXPECT_EQ(info.size, 1u) << name.size();
  }
  // A key's subfolder is what Win32 makes of the key: "sub. " is "sub".
  EXPECT_TRUE(folder->CreateDirectory(L"sub. ").ok());
  EXPECT_TRUE(folder->ExamineSubfolder(L"sub. ").isDirectory);
  for (const std::wstring& name : names) {
    EXPECT_TRUE(folder->Move(name, L"sub. \\" + name).ok()) << name.size();
  }
  std::set<std::wstring> moved = {deep + L"\\sub\\"};
  for (const std::wstring& name : names) moved.insert(deep + L"\\sub\\" + name);
  std::set<std::wstring> tree = dir.Tree();
  for (auto it = tree.begin(); it != tree.end();) {
    it = it->size() <= deep.size() + 1 ? tree.erase(it) : std::next(it);
  }
  EXPECT_EQ(tree, moved);
  for (const std::wstring& name : names) {
    EXPECT_EQ(folder->Examine(L"sub\\" + name).size, 1u) << name.size();
    EXPECT_TRUE(folder->Move(L"sub\\" + name, name).ok()) << name.size();
  }
  EXPECT_TRUE(folder->RemoveEmptyDirectory(L"sub. ").ok());
  EXPECT_EQ(WithoutDots(Listed(*folder, L"*")), std::set<Text>(names.begin(), names.end()));
}

// Windows' own files carry the system attribute; a hidden file alone is none.
TEST(WinFolder, ExamineTellsTheSystemAttribute) {
  TempFolder dir;
  dir.Write(L"desktop.ini");
  dir.Write(L"hidden.txt");
  dir.Write(L"plain.txt");
  dir.SetAttributes(L"desktop.ini", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
  dir.SetAttributes(L"hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  auto folder = Open(dir.path());
  EXPECT_TRUE(folder->Examine(L"desktop.ini").system);
  EXPECT_FALSE(folder->Examine(L"hidden.txt").system);
  EXPECT_FALSE(folder->Examine(L"plain.txt").system);
}

}  // namespace
}  // namespace qarn
