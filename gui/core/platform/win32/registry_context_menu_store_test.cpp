#include "registry_context_menu_store.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include "win_message.h"

namespace qarn::gui {
namespace {

const std::wstring kProgram = L"C:\\Program Files\\Quarrin\\QarnG.exe";
const std::wstring kCommand = L"\"C:\\Program Files\\Quarrin\\QarnG.exe\" \"%L\"";
const std::wstring kOtherCommand = L"\"D:\\Tools\\QarnG.exe\" \"%L\"";

// Scratch folder-verb keys under HKEY_CURRENT_USER, deleted afterwards: one
// for the user's own entries, one standing for the entries for all users.
class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = L"Software\\QuarrinTests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64());
    user_ = base_ + L"\\User\\Directory\\shell";
    machine_ = base_ + L"\\Machine\\Directory\\shell";
  }
  void TearDown() override {
    for (const std::wstring& path : readOnly_) SetAccess(path, L"D:(A;;KA;;;WD)");
    RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QuarrinTests");  // when no other run uses it
  }

  static void Create(const std::wstring& path, DWORD options = REG_OPTION_NON_VOLATILE) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, options, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void SetDefault(const std::wstring& path, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), nullptr, type, data, size),
              ERROR_SUCCESS);
  }
  // Creates the entry "Quarrin..." below `verb` with `command` as its command.
  static void CreateEntry(const std::wstring& verb, const std::wstring& command) {
    Create(verb + L"\\Quarrin...\\command");
    SetDefault(verb + L"\\Quarrin...\\command", REG_SZ, command.c_str(),
               static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  }
  static bool Exists(const std::wstring& path) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }
  // The default value of the command key below `verb`, or "<none>".
  static std::wstring Command(const std::wstring& verb) {
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, (verb + L"\\Quarrin...\\command").c_str(), nullptr,
                     RRF_RT_ANY, &type, buffer, &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
      return L"<none>";
    }
    return buffer;
  }
  // Gives the key at `path` the access list `sddl` (its owner may always
  // change it back).
  static void SetAccess(const std::wstring& path, const wchar_t* sddl) {
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, WRITE_DAC, &key), ERROR_SUCCESS);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
    LocalFree(descriptor);
    RegCloseKey(key);
  }
  // Leaves only reading to everyone, as HKEY_LOCAL_MACHINE does to a user
  // without administrator rights.
  void MakeReadOnly(const std::wstring& path) {
    readOnly_.push_back(path);
    SetAccess(path, L"D:P(A;;KR;;;WD)");
  }
  void MakeMachineEntryReadOnly() {
    for (const std::wstring& path :
         {machine_, machine_ + L"\\Quarrin...", machine_ + L"\\Quarrin...\\command"}) {
      MakeReadOnly(path);
    }
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, machine_.c_str(), 0, KEY_READ | KEY_WRITE, &key),
              ERROR_ACCESS_DENIED)
        << "the system does not keep the scratch key read-only";
  }
  RegistryContextMenuStore Store() const {
    return RegistryContextMenuStore({HKEY_CURRENT_USER, user_}, {HKEY_CURRENT_USER, machine_});
  }

  std::wstring base_, user_, machine_;
  std::vector<std::wstring> readOnly_;
};

TEST_F(RegistryStoreTest, AddsTheWholePathFromNothingAndRemovesTheEntry) {
  RegistryContextMenuStore store = Store();
  EXPECT_EQ(CheckMenuStatus(store, kProgram).caption, AddCaption());
  EXPECT_FALSE(Exists(base_));

  const ToggleOutcome added = ToggleEntry(store, kProgram);
  EXPECT_EQ(added.information, L"Item add to Windows Explorer context menu");
  EXPECT_EQ(added.caption, RemoveCaption());
  EXPECT_EQ(added.error, L"");
  EXPECT_EQ(Command(user_), kCommand);
  EXPECT_FALSE(Exists(machine_));

  const ToggleOutcome removed = ToggleEntry(store, kProgram);
  EXPECT_EQ(removed.information, L"Item removed from Windows Explorer context menu");
  EXPECT_EQ(removed.caption, AddCaption());
  EXPECT_EQ(removed.error, L"");
  EXPECT_FALSE(Exists(user_ + L"\\Quarrin..."));
  EXPECT_TRUE(Exists(user_));
}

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
      {L"other copy", kOtherCommand, kCommand},
      {L"no value", std::nullopt, kCommand},
  };
  for (const Case& c : cases) {
    Create(user_ + L"\\Quarrin...\\command");
    if (c.stored) CreateEntry(user_, *c.stored);
    RegistryContextMenuStore store = Store();
    const MenuStatus status = CheckMenuStatus(store, kProgram);
    EXPECT_EQ(status.caption, RemoveCaption()) << c.name;
    EXPECT_EQ(status.error, L"") << c.name;
    EXPECT_EQ(Command(user_), c.after) << c.name;
    RegDeleteTreeW(HKEY_CURRENT_USER, (user_ + L"\\Quarrin...").c_str());
  }
}

// An entry for all users, which only an administrator may change: it shows,
// is only read (old versions asked to write it as well, and then saw none),
// and stays when the user's own entry is removed.
TEST_F(RegistryStoreTest, ReadsAnEntryForAllUsersOnlyAndRemovesOnlyTheOwnOne) {
  struct Case {
    const char* name;
    std::optional<std::wstring> own;  // the user's own command, if any
    std::wstring ownAfterStart;
  };
  const std::vector<Case> cases = {
      {"for all users only", std::nullopt, L"<none>"},
      {"own entry too", kOtherCommand, kCommand},
  };
  CreateEntry(machine_, kOtherCommand);
  MakeMachineEntryReadOnly();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.own) CreateEntry(user_, *c.own);
    RegistryContextMenuStore store = Store();

    const MenuStatus status = CheckMenuStatus(store, kProgram);
    EXPECT_EQ(status.caption, RemoveCaption());
    EXPECT_EQ(status.error, L"");
    EXPECT_EQ(Command(user_), c.ownAfterStart);

    const ToggleOutcome outcome = ToggleEntry(store, kProgram);
    EXPECT_EQ(outcome.information, L"");
    EXPECT_EQ(outcome.caption, std::nullopt);
    EXPECT_EQ(outcome.error, RegistryContextMenuStore::ForAllUsersText());
    EXPECT_FALSE(Exists(user_ + L"\\Quarrin..."));
    EXPECT_EQ(Command(machine_), kOtherCommand);
    EXPECT_EQ(CheckMenuStatus(store, kProgram).caption, RemoveCaption());
  }
}

TEST_F(RegistryStoreTest, LeavesWhatItCannotReadAlone) {
  // "Quarrin..." without its "command" key: nothing is read or written.
  Create(user_ + L"\\Quarrin...");
  {
    RegistryContextMenuStore store = Store();
    const MenuStatus status = CheckMenuStatus(store, kProgram);
    EXPECT_EQ(status.caption, RemoveCaption());
    EXPECT_EQ(status.error, L"");
    EXPECT_FALSE(Exists(user_ + L"\\Quarrin...\\command"));
  }
  // A command that is not a string is an error, and stays as it is.
  Create(user_ + L"\\Quarrin...\\command");
  const DWORD number = 7;
  SetDefault(user_ + L"\\Quarrin...\\command", REG_DWORD, &number, sizeof number);
  {
    RegistryContextMenuStore store = Store();
    const MenuStatus status = CheckMenuStatus(store, kProgram);
    EXPECT_EQ(status.caption, RemoveCaption());
    EXPECT_EQ(status.error, L"Invalid data type for ''");
    EXPECT_EQ(Command(user_), L"<none>");
  }
  // An entry that may not even be read is there, and its removal fails
  // with the system's words.
  RegDeleteTreeW(HKEY_CURRENT_USER, (user_ + L"\\Quarrin...").c_str());
  CreateEntry(user_, kCommand);
  readOnly_.push_back(user_ + L"\\Quarrin...");
  SetAccess(user_ + L"\\Quarrin...", L"D:P");
  {
    RegistryContextMenuStore store = Store();
    EXPECT_EQ(CheckMenuStatus(store, kProgram).caption, RemoveCaption());
    const ToggleOutcome outcome = ToggleEntry(store, kProgram);
    EXPECT_EQ(outcome.caption, std::nullopt);
    EXPECT_EQ(outcome.error, SystemMessage(ERROR_ACCESS_DENIED) + L".");
  }
}

TEST_F(RegistryStoreTest, AFailedAddShowsTheStoresTextAndKeepsTheCaption) {
  // A volatile key cannot hold lasting subkeys, so creating the entry fails.
  Create(user_, REG_OPTION_VOLATILE);
  RegistryContextMenuStore store = Store();
  const ToggleOutcome outcome = ToggleEntry(store, kProgram);
  EXPECT_EQ(outcome.information, L"");
  EXPECT_EQ(outcome.caption, std::nullopt);
  EXPECT_EQ(outcome.error, L"Failed to create key Quarrin...\\command");
  EXPECT_EQ(CheckMenuStatus(store, kProgram).caption, AddCaption());
}

}  // namespace
}  // namespace qarn::gui
