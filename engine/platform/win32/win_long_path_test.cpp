// The paths a run's calls name its entries by: read by hand, since a path
// that names the wrong entry fails only on the rare name that shows it.
#include "win_long_path.h"

#include <gtest/gtest.h>

#include <vector>

#include "win32_api.h"

namespace qarn {
namespace {

TEST(LongPaths, ListedNamesAsTheyAreKeysAsWin32ReadsThem) {
  struct Case {
    Text folder;
    bool key;  // Key, else Name
    Text relative;
    Text path;
  };
  const std::vector<Case> cases = {
      {L"C:\\x", false, L"notes.", L"\\\\?\\C:\\x\\notes."},
      {L"C:\\x\\", false, L"trailing ", L"\\\\?\\C:\\x\\trailing "},
      {L"C:/x", false, L"aux", L"\\\\?\\C:\\x\\aux"},
      {L"C:\\x", false, L"txt\\CON.txt", L"\\\\?\\C:\\x\\txt\\CON.txt"},
      // The key part of a target is read as the subfolder it makes.
      {L"C:\\x", false, L"2024. 06. 15.\\notes.", L"\\\\?\\C:\\x\\2024. 06. 15\\notes."},
      {L"C:\\x", false, L".\\.profile", L"\\\\?\\C:\\x\\.profile"},
      {L"C:\\x", false, L"txt\\..", L"\\\\?\\C:\\x\\"},
      {L"\\\\server\\share\\x", false, L"a.", L"\\\\?\\UNC\\server\\share\\x\\a."},
      {L"\\\\?\\C:\\x", false, L"a.", L"\\\\?\\C:\\x\\a."},
      {L"C:\\", false, L"a.", L"\\\\?\\C:\\a."},
      {L"C:\\x", true, L"txt", L"\\\\?\\C:\\x\\txt"},
      {L"C:\\x", true, L"txt ", L"\\\\?\\C:\\x\\txt"},
      {L"C:\\x", true, L"2024. 06. 15.", L"\\\\?\\C:\\x\\2024. 06. 15"},
      {L"C:\\x", true, L".", L"\\\\?\\C:\\x\\"},
      {L"C:\\x", true, L"", L"\\\\?\\C:\\x\\"},
      {L"\\\\server\\share\\x", true, L"pdf", L"\\\\?\\UNC\\server\\share\\x\\pdf"},
      // Outside the folder, Windows decides as it always has.
      {L"C:\\x\\y", true, L"..\\..", L"C:\\"},
  };
  for (const Case& c : cases) {
    const LongPaths paths(c.folder);
    EXPECT_EQ(c.key ? paths.Key(c.relative) : paths.Name(c.relative), c.path)
        << (c.key ? "key " : "name ") << c.relative.size();
  }
}

TEST(LongPaths, ARelativeFolderIsMadeAbsoluteOnce) {
  wchar_t current[32768];
  const DWORD length = GetCurrentDirectoryW(32768, current);
  ASSERT_GT(length, 0u);
  Text here(current, length);
  if (here.back() != L'\\') here += L'\\';
  const LongPaths paths(L"inbox");
  EXPECT_EQ(paths.Name(L"notes."), L"\\\\?\\" + here + L"inbox\\notes.");
}

}  // namespace
}  // namespace qarn
