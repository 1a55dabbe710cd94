// The folder context-menu entry on Windows: the registry key
// Directory\shell\Quarrin...\command, whose default value is the command
// Explorer runs for a folder. The program keeps it per user, below
// HKEY_CURRENT_USER\Software\Classes, which a user without administrator
// rights may write; Explorer shows it merged with the entries for all users
// (HKEY_LOCAL_MACHINE\Software\Classes) under HKEY_CLASSES_ROOT.
#pragma once

#include <windows.h>

#include <string>

#include "context_menu.h"

namespace qarn::gui {

/// A folder-verb key: a root and the path below it.
struct RegistryPlace {
  HKEY root;
  std::wstring path;
};

class RegistryContextMenuStore : public ContextMenuStore {
 public:
  /// The entry is written and removed below `perUser`, and looked for below
  /// `merged` too, where one for all users shows; tests pass scratch keys.
  explicit RegistryContextMenuStore(
      RegistryPlace perUser = {HKEY_CURRENT_USER, L"Software\\Classes\\Directory\\shell"},
      RegistryPlace merged = {HKEY_CLASSES_ROOT, L"Directory\\shell"});

  /// The program path in double quotation marks, a blank, and "%L" in double
  /// quotation marks. Unquoted, a path with blanks would make Windows try
  /// its prefixes as programs ("C:\Program.exe").
  static std::wstring CommandFor(const std::wstring& program);

  /// What Remove says when an entry for all users stays in the menu.
  static std::wstring ForAllUsersText();

  /// One part: the command.
  Result PartsFor(const Text& program, std::vector<Text>& parts) const override;
  /// Always reachable, and only read. Present while "Quarrin..." exists
  /// either per user or for all users; the command of one for all users is
  /// not this program's to repair, so it reads as missing.
  StoredEntry Read() override;
  /// Creates the per-user keys down to "command" as needed.
  Result WritePart(std::size_t index, const Text& text) override;
  /// Deletes the per-user entry only; fails while one for all users stays.
  Result Remove() override;

 private:
  RegistryPlace perUser_;
  RegistryPlace merged_;
};

}  // namespace qarn::gui
