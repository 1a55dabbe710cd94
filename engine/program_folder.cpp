#include "program_folder.h"

namespace qarn {

Text AsciiLower(TextView text) {
  Text out(text);
  for (TChar& c : out) {
    if (c >= QARN_T('A') && c <= QARN_T('Z')) c = static_cast<TChar>(c - QARN_T('A') + QARN_T('a'));
  }
  return out;
}

bool IsProgramFolder(const Text& folder, const Text& programFolder, FileSystem& fileSystem) {
  // By identity, so that ".", a trailing separator, a link or a short name
  // cannot walk around the guard, and a folder that only looks alike (other
  // letter case on a case-sensitive file system) is not refused.
  const std::optional<FileIdentity> folderId = fileSystem.IdentityOf(folder);
  const std::optional<FileIdentity> programId = fileSystem.IdentityOf(programFolder);
  if (folderId && programId) return *folderId == *programId;
  // Where either cannot be opened there is no identity to compare; the texts
  // still catch the plain spellings.
  return AsciiLower(folder) == AsciiLower(programFolder);
}

}  // namespace qarn
