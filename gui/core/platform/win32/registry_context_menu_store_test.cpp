/*
 * Runs the registry store, together with CheckMenuStatus and ToggleEntry, against real keys in a
 * scratch place under HKEY_CURRENT_USER. SetUp only makes up a path; each test creates the keys it
 * needs, so a test can also start without the folder-verb key. The helpers take paths relative to
 * that key and go to the registry directly, so that what the store wrote is checked without using
 * the store's own reading.
 */
#include "registry_context_menu_store.h"

#include <gtest/gtest.h>

namespace qarn::gui {
namespace {

const std::wstring kProgram = L"C:\\Program Files\\Quarrin\\QarnG.exe";
const std::wstring kCommand = L"\"C:\\Program Files\\Quarrin\\QarnG.exe\" \"%L\"";

// A scratch folder-verb key under HKEY_CURRENT_USER, deleted afterwards.
class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the tick count keep test programs that run at the same time in separate
    // keys.
    base_ = L"Software\\QuarrinTests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64());
    verb_ = base_ + L"\\Directory\\shell";
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, base_.c_str());
    // RegDeleteKeyW refuses a key that still has subkeys, so the shared parent stays while another
    // run has its keys there.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QuarrinTests");  // when no other run uses it
  }

  // Creates `path` below the verb key (which it creates too), optionally
  // with a default value of the given type.
  void Create(const std::wstring& path, DWORD options = REG_OPTION_NON_VOLATILE) {
    HKEY key;
    // Missing keys along the path are created too, so an empty path makes just the folder-verb
    // key, and "\Quarrin...\command" makes the entry as well.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (verb_ + path).c_str(), 0, nullptr, options,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void SetDefault(const std::wstring& path, DWORD type, const void* data, DWORD size) {
    // The size is in bytes; for a string the caller must count the closing null character.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, (verb_ + path).c_str(), nullptr, type, data, size),
              ERROR_SUCCESS);
  }
  bool Exists(const std::wstring& path) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (verb_ + path).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }
  // The default value of the command key, or "<none>".
  std::wstring Command() {
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, (verb_ + L"\\Quarrin...\\command").c_str(), nullptr,
                     RRF_RT_ANY, &type, buffer, &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
      return L"<none>";
    }
    return buffer;
  }
  RegistryContextMenuStore Store() { return RegistryContextMenuStore(HKEY_CURRENT_USER, verb_); }

  std::wstring base_, verb_;
};

// One full round: absent, added, removed. The folder-verb key has to exist first, since the store
// does not create it, and it must outlast the removal of the entry.
TEST_F(RegistryStoreTest, AddsAndRemovesTheKeysWithTheQuotedCommand) {
  Create(L"");
  RegistryContextMenuStore store = Store();
  EXPECT_EQ(CheckMenuStatus(store, kProgram).caption, AddCaption());

  const ToggleOutcome added = ToggleEntry(store, kProgram);
  EXPECT_EQ(added.information, L"Item add to Windows Explorer context menu");
  EXPECT_EQ(added.caption, RemoveCaption());
  EXPECT_EQ(added.error, L"");
  EXPECT_EQ(Command(), kCommand);

  const ToggleOutcome removed = ToggleEntry(store, kProgram);
  EXPECT_EQ(removed.information, L"Item removed from Windows Explorer context menu");
  EXPECT_EQ(removed.caption, AddCaption());
  EXPECT_FALSE(Exists(L"\\Quarrin..."));
  EXPECT_TRUE(Exists(L""));
}

// Looking at the status is enough to bring a differing command up to date: no click is made here,
// yet the stored text afterwards is the quoted command for this program.
TEST_F(RegistryStoreTest, RepairsAStaleCommandAtStart) {
  struct Case {
    const wchar_t* name;
    std::optional<std::wstring> stored;  // nullopt: no default value
    std::wstring after;
  };
  const std::vector<Case> cases = {
      {L"current", kCommand, kCommand},
      {L"other letter case", L"\"c:\\program files\\quarrin\\qarng.exe\" \"%L\"", kCommand},
      {L"old unquoted form", kProgram + L" \"%L\"", kCommand},
      {L"other copy", L"\"D:\\Tools\\QarnG.exe\" \"%L\"", kCommand},
      {L"no value", std::nullopt, kCommand},
  };
  for (const Case& c : cases) {
    Create(L"\\Quarrin...\\command");
    if (c.stored) {
      // One more character than the text's length, so that the closing null character is stored
      // too.
      SetDefault(L"\\Quarrin...\\command", REG_SZ, c.stored->c_str(),
                 static_cast<DWORD>((c.stored->size() + 1) * sizeof(wchar_t)));
    }
    RegistryContextMenuStore store = Store();
    const MenuStatus status = CheckMenuStatus(store, kProgram);
    EXPECT_EQ(status.caption, RemoveCaption()) << c.name;
    EXPECT_EQ(status.error, L"") << c.name;
    EXPECT_EQ(Command(), c.after) << c.name;
    // Each case needs a fresh entry. Without this the "no value" case would still find the command
    // left by the case before it.
    RegDeleteTreeW(HKEY_CURRENT_USER, (verb_ + L"\\Quarrin...").c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, (verb_ + L"\\Quarrin...").c_str());
  }
}

TEST_F(RegistryStoreTest, LeavesWhatItCannotReadOrReachAlone) {
  // The verb key is missing: the entry reads as absent, a click creates nothing.
  {
    RegistryContextMenuStore store = Store();
    EXPECT_EQ(CheckMenuStatus(store, kProgram).caption, AddCaption());
    const ToggleOutcome outcome = ToggleEntry(store, kProgram);
    EXPECT_EQ(outcome.caption, std::nullopt);
    // Only the start of the error is compared, because the rest is the system's own text and
    // depends on its language.
    EXPECT_EQ(outcome.error.rfind(L"RegOpenKeyExW(" + verb_ + L"): ", 0), 0u) << outcome.error;
    EXPECT_FALSE(Exists(L""));
  }
  // "Quarrin..." without its "command" key: nothing is read or written.
  Create(L"\\Quarrin...");
  {
    RegistryContextMenuStore store = Store();
    const MenuStatus status = CheckMenuStatus(store, kProgram);
    // The entry counts as present through its own key alone, so the caption offers removal even
    // though there is no command to read.
    EXPECT_EQ(status.caption, RemoveCaption());
    EXPECT_EQ(status.error, L"");
    EXPECT_FALSE(Exists(L"\\Quarrin...\\command"));
  }
  // A command that is not a string is an error, and stays as it is.
  Create(L"\\Quarrin...\\command");
  const DWORD number = 7;
  SetDefault(L"\\Quarrin...\\command", REG_DWORD, &number, sizeof number);
  {
    RegistryContextMenuStore store = Store();
    const MenuStatus status = CheckMenuStatus(store, kProgram);
    EXPECT_EQ(status.caption, RemoveCaption());
    EXPECT_EQ(status.error, L"Invalid data type for ''");
    EXPECT_EQ(Command(), L"<none>");
  }
}

TEST_F(RegistryStoreTest, AFailedAddShowsTheStoresTextAndKeepsTheCaption) {
  // A volatile key cannot hold lasting subkeys, so creating the entry fails.
  Create(L"", REG_OPTION_VOLATILE);
  // The volatile key opens normally, so the store is reachable and the entry reads as absent; the
  // failure comes only when WritePart creates the command key.
  RegistryContextMenuStore store = Store();
  const ToggleOutcome outcome = ToggleEntry(store, kProgram);
  EXPECT_EQ(outcome.information, L"");
  // No caption means that the one on show stays, and the status read below agrees that the entry
  // is still to be added.
  EXPECT_EQ(outcome.caption, std::nullopt);
  EXPECT_EQ(outcome.error, L"Failed to create key Quarrin...\\command");
  EXPECT_EQ(CheckMenuStatus(store, kProgram).caption, AddCaption());
}

}  // namespace
}  // namespace qarn::gui
