// The files masks of the Windows end-to-end tests, in one place: a folder's
// names, and for each mask the files a run takes. Qarn.exe's test runs each
// mask; QarnG.exe's test shows each one in the folder list and compares the
// list with a run over the same folder. The names include those on which the
// system's own search by the mask would answer otherwise: a long name whose
// 8.3 short form (NOTES~1.TEX) matches, a name without a dot for "*.", and
// letters beyond ASCII in either case.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "temp_folder_win32.h"

namespace qarn::testing {

/// The files of the folder; beside them a subfolder "sub.txt", which the
/// list always shows and a run never moves.
inline const std::vector<std::wstring> kMaskFolderFiles = {
    L"a.txt",
    L"B.TXT",
    L"ab.txt",
    L"README",
    L"notes.texts",
    L"photo.jpeg",
    L".profile",
    L"x.tar.gz",
    L"\u00e9t\u00e9.txt",
    L"\u00c9T\u00c9.PNG",
    L"a",
};
inline const std::wstring kMaskFolderSubfolder = L"sub.txt";

struct MaskCase {
  std::wstring mask;
  std::set<std::wstring> taken;
};

inline const std::vector<MaskCase> kMaskCases = {
    {L"*.*", std::set<std::wstring>(kMaskFolderFiles.begin(), kMaskFolderFiles.end())},
    {L"*", std::set<std::wstring>(kMaskFolderFiles.begin(), kMaskFolderFiles.end())},
    {L"*.txt", {L"a.txt", L"B.TXT", L"ab.txt", L"\u00e9t\u00e9.txt"}},
    {L"?.txt", {L"a.txt", L"B.TXT"}},
    {L"??.txt", {L"ab.txt"}},
    {L"*.tex", {}},
    {L"*.", {}},
    {L"a?", {}},
    {L"readme", {L"README"}},
    {L"*.jpe?", {L"photo.jpeg"}},
    {L"*.gz", {L"x.tar.gz"}},
    {L"\u00c9t\u00e9.*", {L"\u00e9t\u00e9.txt", L"\u00c9T\u00c9.PNG"}},
    {L".*", {L".profile"}},
};

/// Fills `dir` with the folder's files and its subfolder.
inline void MakeMaskFolder(const TempFolder& dir) {
  for (const std::wstring& name : kMaskFolderFiles) dir.Write(name);
  dir.MakeFolder(kMaskFolderSubfolder);
}

/// The folder's files that a run took away from it.
inline std::set<std::wstring> TakenFrom(const TempFolder& dir) {
  std::set<std::wstring> taken(kMaskFolderFiles.begin(), kMaskFolderFiles.end());
  for (const std::wstring& path : dir.Tree()) taken.erase(path);
  return taken;
}

}  // namespace qarn::testing
