// The rows of the folder list: a folder's subfolders and the files that
// match the list's mask, read from the file system or, for a folder that has
// no path (the desktop's namespace, This PC), through the shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell_holders.h"

namespace qarn::win32 {

struct ListRow {
  std::wstring name;
  bool folder = false;
  DWORD attributes = 0;
  ULONGLONG size = 0;
  FILETIME modified{};   // zero when unknown
  bool detailed = true;  // size and time known (an item of a virtual folder may have none)
  Pidl child;            // the shell's item, in a folder read through the shell
  int icon = -1;         // the shell's icon and type name, looked up when first shown
  std::wstring type;
  // The list's selection while rows move to other places (the list view
  // keeps it by place).
  bool selected = false;
  bool focused = false;
};

/// Whether the list shows a file named `name`: wildcards as Windows matches
/// them, letter case ignored; an empty mask shows every file.
bool MatchesMask(const std::wstring& name, const std::wstring& mask);

/// Takes one row of a folder; false ends the reading there.
using RowVisitor = std::function<bool(ListRow row)>;

/// Hands each row of the folder to `take`. Either may be called on any thread
/// (one in a COM apartment for the shell's folders).
void ReadFileSystemFolder(const std::wstring& path, const std::wstring& mask,
                          const RowVisitor& take);
void ReadShellFolder(PCIDLIST_ABSOLUTE folder, const std::wstring& mask, const RowVisitor& take);

enum class SortColumn { Name, Size, Type, Modified };

/// Folders first, then by the column (ties by name, as Explorer orders
/// names: digits by their value).
void SortRows(std::vector<ListRow>& rows, SortColumn column, bool ascending);
/// Sorts `more` and merges it into `rows`, sorted already in the same order.
void MergeRows(std::vector<ListRow>& rows, std::vector<ListRow> more, SortColumn column,
               bool ascending);

/// The texts of the Size and Date Modified columns.
std::wstring SizeText(const ListRow& row);
std::wstring ModifiedText(const ListRow& row);

}  // namespace qarn::win32
