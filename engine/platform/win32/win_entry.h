// What the run asks about one entry on Windows: the directory test, the
// modification time (links followed) and the creation time (link not
// followed), each with the system's own failure rules.
#pragma once

#include "win32_api.h"

#include "file_system.h"

namespace qarn {

/// The Win32 calls the answers are made of, so that tests can stand in for
/// what a real file system (and wine) will not readily produce: a file held
/// with a sharing violation, a link whose target is gone, denied access.
/// Each returns false (or INVALID_FILE_ATTRIBUTES) on failure and sets `error`.
struct EntryCalls {
  /// GetFileAttributesW: the entry's own attributes.
  DWORD (*attributes)(const wchar_t* path, DWORD& error);
  /// GetFileAttributesExW: the entry's own attributes and times.
  bool (*attributesEx)(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA& data, DWORD& error);
  /// The attributes and times of what the path leads to, links followed
  /// (CreateFileW, GetFileInformationByHandle).
  bool (*target)(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA& data, DWORD& error);
  /// A directory search for the exact name (FindFirstFileW, FindClose).
  bool (*find)(const wchar_t* path, WIN32_FIND_DATAW& data, DWORD& error);
};

const EntryCalls& SystemEntryCalls();

/// The directory test: true for a directory, and for a link to one when the
/// folder it leads to can be opened. When the attributes cannot be read, false
/// if the path or a folder on it does not exist, the network path is not found
/// or the name is invalid; true for any other reason (denied access, say).
bool DirectoryTest(const EntryCalls& calls, const Text& path);

/// Everything the run needs of the entry at `path`; times only for an entry
/// that is no directory.
EntryInfo ExamineEntry(const EntryCalls& calls, const Text& path);

}  // namespace qarn
