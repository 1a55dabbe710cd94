// The file system on Windows. A run's calls name each entry by the folder's
// absolute path and the listed name as it is (LongPaths), so that a name
// Win32 would read otherwise ("notes.", "aux", one past 260 characters) is
// still the entry the listing gave; the lines show the folder as given.
#include <vector>

#include "file_system.h"
#include "mask.h"
#include "win_entry.h"
#include "win_error.h"
#include "win_long_path.h"
#include "win_time.h"

namespace qarn {

namespace {

FolderEntry ViewEntry(const WIN32_FIND_DATAW& found) {
  FolderEntry entry;
  entry.name = found.cFileName;
  // Links to folders and junctions carry the directory attribute themselves.
  entry.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.compressed = (found.dwFileAttributes & FILE_ATTRIBUTE_COMPRESSED) != 0;
  entry.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  entry.modified = UnixTimeFromFileTime(found.ftLastWriteTime);
  return entry;
}

OpResult ListFolderAt(const Text& path, ListScope scope, const EntryVisitor& visit) {
  Text pattern = path;
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // An empty root of a drive yields no entry at all, not even "." and "..".
    return error == ERROR_FILE_NOT_FOUND ? OpResult{} : ResultFromWin32Error(error);
  }
  do {
    const TextView name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const FolderEntry entry = ViewEntry(found);
    if (scope == ListScope::FoldersOnly && !entry.isDirectory) continue;
    if (!visit(entry)) {
      FindClose(search);
      return {};
    }
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? OpResult{} : ResultFromWin32Error(error);
}

class WinFolder final : public Folder {
 public:
  explicit WinFolder(const Text& path) : paths_(path) {}

  OpResult List(const Text& mask, NameList& names) override {
    names = NameList();
    // Every name, filtered by the mask's own rules: the system's search by
    // the mask would also match 8.3 short names ("*.tex" finding
    // "notes.texts" by NOTES~1.TEX) and follow DOS's rules for "?" and ".".
    const Mask matcher(mask);
    WIN32_FIND_DATAW found;
    const HANDLE search =
        FindFirstFileExW(paths_.Name(L"*").c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // An empty root of a drive yields no entry at all, not even "." and "..".
      return error == ERROR_FILE_NOT_FOUND ? OpResult{} : ResultFromWin32Error(error);
    }
    do {
      if (matcher.Matches(found.cFileName)) names.Add(found.cFileName);
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
      names = NameList();
      return ResultFromWin32Error(error);
    }
    return {};
  }

  EntryInfo Examine(TextView name) override {
    return ExamineEntry(SystemEntryCalls(), paths_.Name(name));
  }

  EntryInfo ExamineSubfolder(const Text& key) override {
    return ExamineEntry(SystemEntryCalls(), paths_.Key(key));
  }

  OpResult CreateDirectory(const Text& relativePath) override {
    if (CreateDirectoryW(paths_.Key(relativePath).c_str(), nullptr)) return {};
    return ResultFromWin32Error(GetLastError());
  }

  OpResult Move(TextView name, const Text& relativeTarget) override {
    const Text from = paths_.Name(name);
    const Text to = paths_.Name(relativeTarget);
    // MoveFileExW reports success when the target names the source itself
    // (a key that Win32 reads as the folder, "." or "..."), although nothing
    // moved. Both paths are read alike, so one spelling is one entry.
    if (from == to) return ResultFromWin32Error(ERROR_ALREADY_EXISTS);
    // No MOVEFILE_REPLACE_EXISTING: an entry of the target name makes the
    // move fail. No MOVEFILE_COPY_ALLOWED: a move is a rename on one volume.
    if (MoveFileExW(from.c_str(), to.c_str(), 0)) return {};
    return ResultFromWin32Error(GetLastError());
  }

  // Windows follows a junction or link to a folder either way. A path of one
  // part is a key's subfolder; of more, an entry in one.
  PathKind Look(const Text& relativePath, bool /*followLink*/, OpResult& error) override {
    const bool onePart = relativePath.find_first_of(L"\\/") == Text::npos;
    const Text path = onePart ? paths_.Key(relativePath) : paths_.Name(relativePath);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      // A junction or a link to a folder is a folder to a move through it.
      return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory : PathKind::Other;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return PathKind::Missing;
    error = ResultFromWin32Error(code);
    return PathKind::Unknown;
  }

  OpResult RemoveEmptyDirectory(const Text& relativePath) override {
    if (RemoveDirectoryW(paths_.Key(relativePath).c_str())) return {};
    return ResultFromWin32Error(GetLastError());
  }

 private:
  LongPaths paths_;
};

class WinFileSystem final : public FileSystem {
 public:
  // Nothing is held open: Windows works on paths, and the listing fails by
  // itself when the folder cannot be read.
  std::unique_ptr<Folder> OpenFolder(const Text& path, OpResult& /*error*/) override {
    return std::make_unique<WinFolder>(path);
  }

  bool IsDirectory(const Text& path) override { return DirectoryTest(SystemEntryCalls(), path); }

  std::optional<FileIdentity> IdentityOf(const Text& path) override {
    // No access asked, only the handle; backup semantics let it open a folder.
    const HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL ok = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!ok) return std::nullopt;
    return FileIdentity{
        info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  }

  OpResult ListFolder(const Text& path, ListScope scope, const EntryVisitor& visit) override {
    return ListFolderAt(path, scope, visit);
  }

  OpResult MoveEntry(const Text& from, const Text& to) override {
    // As a run's move: never replacing, never copying to another volume.
    if (MoveFileExW(from.c_str(), to.c_str(), 0)) return {};
    return ResultFromWin32Error(GetLastError());
  }
};

}  // namespace

OpResult RefusalResult(Refusal refusal) {
  // A move into a "folder" that is a file fails as a path not found.
  return ResultFromWin32Error(refusal == Refusal::NameTaken ? ERROR_ALREADY_EXISTS
                                                            : ERROR_PATH_NOT_FOUND);
}

FileSystem& SystemFileSystem() {
  static WinFileSystem fileSystem;
  return fileSystem;
}

}  // namespace qarn
