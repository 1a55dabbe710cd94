/*
 * Keeps the folder context-menu entry as one registry command below the folder-verb key. Each
 * operation opens that key afresh by its path, so no handle outlives a call and the only lasting
 * state is the root and the path. Read tells an unreachable store, an absent entry and a present
 * one apart, and for a present one what its command holds. WritePart creates or overwrites the
 * command, Remove deletes the entry with all below it, and neither creates the folder-verb key
 * itself.
 */
#include "registry_context_menu_store.h"

#include "win_message.h"

namespace qarn::gui {
namespace {

constexpr const wchar_t* kEntryKey = L"Quarrin...";
constexpr const wchar_t* kCommandKey = L"Quarrin...\\command";

// Owns one registry key and closes it at the end of the scope, so that the early returns below
// leak nothing. Copying is deleted because two owners would close the same key twice.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // For the opening calls to fill. A key already held would be overwritten without being closed,
  // so use it once per object.
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

RegistryContextMenuStore::RegistryContextMenuStore(HKEY root, std::wstring verbKey)
    : root_(root), verbKey_(std::move(verbKey)) {}

std::wstring RegistryContextMenuStore::CommandFor(const std::wstring& program) {
  // For C:\A B\x.exe this gives "C:\A B\x.exe" "%L", both parts in quotation marks.
  return L"\"" + program + L"\" \"%L\"";
}

Result RegistryContextMenuStore::PartsFor(const Text& program, std::vector<Text>& parts) const {
  parts = {CommandFor(program)};
  return Result::Success();
}

StoredEntry RegistryContextMenuStore::Read() {
  StoredEntry entry;
  Key verb;
  LONG rc = RegOpenKeyExW(root_, verbKey_.c_str(), 0, KEY_READ | KEY_WRITE, verb.out());
  if (rc != ERROR_SUCCESS) {
    entry.reachable = false;
    entry.error = L"RegOpenKeyExW(" + verbKey_ + L"): " + SystemMessage(static_cast<DWORD>(rc));
    return entry;
  }
  Key named;
  rc = RegOpenKeyExW(verb.get(), kEntryKey, 0, KEY_READ, named.out());
  // A key that exists but may not be read is still there.
  if (rc == ERROR_FILE_NOT_FOUND) return entry;
  entry.present = true;
  // From here on the one part exists but is unknown; the returns below either fill it or leave it
  // nullopt.
  entry.parts = {std::nullopt};

  Key command;
  // A command key that is missing, or may not be opened for reading and writing, leaves the part
  // nullopt with no error text.
  if (RegOpenKeyExW(verb.get(), kCommandKey, 0, KEY_READ | KEY_WRITE, command.out()) !=
      ERROR_SUCCESS) {
    return entry;
  }
  DWORD type = 0;
  DWORD size = 0;
  rc = RegQueryValueExW(command.get(), nullptr, nullptr, &type, nullptr, &size);
  if (rc == ERROR_FILE_NOT_FOUND) {
    // The key is there without a default value: an empty text, which unlike nullopt counts as
    // read.
    entry.parts[0] = std::wstring();
    return entry;
  }
  if (rc == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) {
    entry.error = L"Invalid data type for ''";
    return entry;
  }
  // Stored strings need not end in a null character, so there is room for one more: 10 bytes give
  // 5 + 1 = 6 characters, the last still null for the search below.
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (rc == ERROR_SUCCESS) {
    rc = RegQueryValueExW(command.get(), nullptr, nullptr, &type,
                          reinterpret_cast<BYTE*>(value.data()), &size);
  }
  if (rc != ERROR_SUCCESS) {
    entry.error = L"RegQueryValueExW(" + std::wstring(kCommandKey) + L"): " +
                  SystemMessage(static_cast<DWORD>(rc));
    return entry;
  }
  value.resize(value.find(L'\0'));  // the text up to its first null character
  entry.parts[0] = value;
  return entry;
}

Result RegistryContextMenuStore::WritePart(std::size_t index, const Text& text) {
  if (index != 0) return Result::Failure(L"no such part");
  Key verb;
  LONG rc = RegOpenKeyExW(root_, verbKey_.c_str(), 0, KEY_READ | KEY_WRITE, verb.out());
  if (rc != ERROR_SUCCESS) {
    return Result::Failure(L"RegOpenKeyExW(" + verbKey_ + L"): " +
                           SystemMessage(static_cast<DWORD>(rc)));
  }
  Key command;
  // Creates the entry key on the way when it is missing, and opens the command key when it already
  // exists.
  if (RegCreateKeyExW(verb.get(), kCommandKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE, nullptr, command.out(), nullptr) != ERROR_SUCCESS) {
    return Result::Failure(std::wstring(L"Failed to create key ") + kCommandKey);
  }
  // The size is in bytes and includes the closing null character: a text of 2 characters takes 6
  // bytes.
  const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  if (RegSetValueExW(command.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     bytes) != ERROR_SUCCESS) {
    return Result::Failure(L"Failed to set data for ''");
  }
  return Result::Success();
}

Result RegistryContextMenuStore::Remove() {
  Key verb;
  LONG rc = RegOpenKeyExW(root_, verbKey_.c_str(), 0, KEY_READ | KEY_WRITE, verb.out());
  // Deletes the command key along with the entry. An entry that is already gone is reported as a
  // failure.
  if (rc == ERROR_SUCCESS) rc = RegDeleteTreeW(verb.get(), kEntryKey);
  if (rc != ERROR_SUCCESS) {
    return Result::Failure(std::wstring(L"Failed to delete key ") + kEntryKey + L": " +
                           SystemMessage(static_cast<DWORD>(rc)));
  }
  return Result::Success();
}

std::unique_ptr<ContextMenuStore> SystemContextMenuStore() {
  return std::make_unique<RegistryContextMenuStore>();
}

}  // namespace qarn::gui
