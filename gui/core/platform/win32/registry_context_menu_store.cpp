/*
 * Reads, writes and deletes one small registry tree: the folder verb and the command key below it.
 * Reading tries the per-user place first and turns to the merged one only when nothing is found
 * there; writing and deleting touch the per-user place alone. After a deletion the merged place is
 * looked at once more, since an entry there keeps the item in the menu.
 */
#include "registry_context_menu_store.h"

#include "win_message.h"

namespace qarn::gui {
namespace {

constexpr const wchar_t* kEntryKey = L"Quarrin...";
constexpr const wchar_t* kCommandKey = L"Quarrin...\\command";

// Closes its handle at the end of the scope; a copy would close the same handle twice. out() does
// not close a handle already held, so a Key is filled again only after an open that failed, as
// Read does with named.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

std::wstring Below(const RegistryPlace& place, const wchar_t* subkey) {
  return place.path + L"\\" + subkey;
}

LONG Open(const RegistryPlace& place, const wchar_t* subkey, REGSAM access, Key& key) {
  return RegOpenKeyExW(place.root, Below(place, subkey).c_str(), 0, access, key.out());
}

// The system's sentence as it stands on its own in a box.
std::wstring SystemText(LONG code) { return SystemMessage(static_cast<DWORD>(code)) + L"."; }

}  // namespace

RegistryContextMenuStore::RegistryContextMenuStore(RegistryPlace perUser, RegistryPlace merged)
    : perUser_(std::move(perUser)), merged_(std::move(merged)) {}

std::wstring RegistryContextMenuStore::CommandFor(const std::wstring& program) {
  return L"\"" + program + L"\" \"%L\"";
}

std::wstring RegistryContextMenuStore::ForAllUsersText() {
  return L"Quarrin... stays in the folder context menu: it is set for all users";
}

Result RegistryContextMenuStore::PartsFor(const Text& program, std::vector<Text>& parts) const {
  parts = {CommandFor(program)};
  return Result::Success();
}

StoredEntry RegistryContextMenuStore::Read() {
  StoredEntry entry;
  Key named;
  // The per-user key first, as HKEY_CLASSES_ROOT merges them: wine (8.0)
  // does not merge, its HKEY_CLASSES_ROOT is the machine's classes only.
  LONG rc = Open(perUser_, kEntryKey, KEY_READ, named);
  if (rc == ERROR_FILE_NOT_FOUND) {
    // A key that exists but may not be read is still there.
    entry.present = Open(merged_, kEntryKey, KEY_READ, named) != ERROR_FILE_NOT_FOUND;
    if (entry.present) entry.parts = {std::nullopt};
    return entry;
  }
  // Any result other than "not found" counts as present, access denied included.
  entry.present = true;
  entry.parts = {std::nullopt};

  Key command;
  if (Open(perUser_, kCommandKey, KEY_QUERY_VALUE, command) != ERROR_SUCCESS) return entry;
  DWORD type = 0;
  DWORD size = 0;
  rc = RegQueryValueExW(command.get(), nullptr, nullptr, &type, nullptr, &size);
  if (rc == ERROR_FILE_NOT_FOUND) {
    // The command key exists but has no default value. Empty text, unlike nullopt, leads the check
    // at start to write the command.
    entry.parts[0] = std::wstring();
    return entry;
  }
  if (rc == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) {
    entry.error = L"Invalid data type for ''";
    return entry;
  }
  // A registry string may be stored without its closing null, so the buffer has one null character
  // to spare. "%L" with its quotation marks, stored as 8 bytes, gives 8 / 2 + 1 = 5 characters,
  // and the cut at the first null leaves 4.
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (rc == ERROR_SUCCESS) {
    rc = RegQueryValueExW(command.get(), nullptr, nullptr, &type,
                          reinterpret_cast<BYTE*>(value.data()), &size);
  }
  if (rc != ERROR_SUCCESS) {
    entry.error = SystemText(rc);
    return entry;
  }
  value.resize(value.find(L'\0'));  // the text up to its first null character
  entry.parts[0] = value;
  return entry;
}

Result RegistryContextMenuStore::WritePart(std::size_t index, const Text& text) {
  if (index != 0) return Result::Failure(L"no such part");
  Key command;
  if (RegCreateKeyExW(perUser_.root, Below(perUser_, kCommandKey).c_str(), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, command.out(),
                      nullptr) != ERROR_SUCCESS) {
    return Result::Failure(std::wstring(L"Failed to create key ") + kCommandKey);
  }
  // The size of REG_SZ data is in bytes and includes the closing null.
  const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  if (RegSetValueExW(command.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     bytes) != ERROR_SUCCESS) {
    return Result::Failure(L"Failed to set data for ''");
  }
  return Result::Success();
}

Result RegistryContextMenuStore::Remove() {
  const LONG rc = RegDeleteTreeW(perUser_.root, Below(perUser_, kEntryKey).c_str());
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return Result::Failure(SystemText(rc));
  Key left;
  // This has to follow the deletion: before it, HKEY_CLASSES_ROOT would show the user's own entry
  // too. Access denied also means that an entry is still there.
  if (Open(merged_, kEntryKey, KEY_READ, left) != ERROR_FILE_NOT_FOUND) {
    return Result::Failure(ForAllUsersText());
  }
  return Result::Success();
}

std::unique_ptr<ContextMenuStore> SystemContextMenuStore() {
  return std::make_unique<RegistryContextMenuStore>();
}

}  // namespace qarn::gui
