// The folder context-menu entry on Windows: the registry key
// Directory\shell\Quarrin...\command below HKEY_CLASSES_ROOT, whose default
// value is the command Explorer runs for a folder.
#pragma once

#include <windows.h>

#include <string>

#include "context_menu.h"

namespace qarn::gui {

class RegistryContextMenuStore : public ContextMenuStore {
 public:
  /// The folder-verb key is `verbKey` below `root`; tests pass a scratch key.
  explicit RegistryContextMenuStore(HKEY root = HKEY_CLASSES_ROOT,
                                    std::wstring verbKey = L"Directory\\shell");

  /// The program path in double quotation marks, a blank, and "%L" in double
  /// quotation marks. Unquoted, a path with blanks would make Windows try
  /// its prefixes as programs ("C:\Program.exe").
  static std::wstring CommandFor(const std::wstring& program);

  /// One part: the command.
  Result PartsFor(const Text& program, std::vector<Text>& parts) const override;
  /// Unreachable when the folder-verb key cannot be opened for reading and
  /// writing; present while "Quarrin..." exists below it.
  StoredEntry Read() override;
  Result WritePart(std::size_t index, const Text& text) override;
  Result Remove() override;

 private:
  HKEY root_;
  std::wstring verbKey_;
};

}  // namespace qarn::gui
