// The entry rules with stand-ins for the Win32 calls: what a real disk under
// wine does not produce (sharing violations, links whose target is gone,
// denied access) is scripted here.
#include "win_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace qarn {
namespace {

constexpr DWORD kFile = FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kLink = FILE_ATTRIBUTE_REPARSE_POINT;
constexpr DWORD kOk = ERROR_SUCCESS;

// A FILETIME counts steps of 100 ns from 1601, so the seconds are multiplied by 10,000,000 and the
// distance from 1601 to 1970 is added. At(1000) is 10,000,000,000 steps past At(0). The sum is
// then split into its low and high 32 bits.
FILETIME At(long long unixSeconds) {
  const auto ticks = static_cast<unsigned long long>(unixSeconds * 10000000LL + 116444736000000000LL);
  return {static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

// What each call answers for the one path a case is about; an error of
// kOk means the call succeeds.
struct Script {
  DWORD attributes = kFile;
  DWORD attributesError = kOk;
  DWORD exError = kOk;  // GetFileAttributesExW answers with `attributes` and `ownWrite`
  // The three times differ so that a result shows which one it was taken from: 1000 the entry's
  // own, 2000 the target's, 500 the creation.
  long long ownWrite = 1000;
  DWORD targetError = kOk;
  DWORD targetAttributes = kFile;
  long long targetWrite = 2000;
  DWORD findError = kOk;  // the search answers with `attributes`, `ownWrite`, `created`
  long long created = 500;
};

// Global because EntryCalls holds plain function pointers, which cannot carry captured state. Each
// case resets it before setting its own fields.
Script script;

// The lambdas capture nothing and read `script` when they are called, so one static table serves
// every case.
const EntryCalls& ScriptedCalls() {
  static const EntryCalls calls = {
      [](const wchar_t*, DWORD& error) -> DWORD {
        error = script.attributesError;
        return error == kOk ? script.attributes : INVALID_FILE_ATTRIBUTES;
      },
      [](const wchar_t*, WIN32_FILE_ATTRIBUTE_DATA& data, DWORD& error) {
        error = script.exError;
        data.dwFileAttributes = script.attributes;
        data.ftLastWriteTime = At(script.ownWrite);
        return error == kOk;
      },
      [](const wchar_t*, WIN32_FILE_ATTRIBUTE_DATA& data, DWORD& error) {
        error = script.targetError;
        // These replace the link's own attributes, as the real call does, so the folder check
        // after it judges the target and not the link.
        data.dwFileAttributes = script.targetAttributes;
        data.ftLastWriteTime = At(script.targetWrite);
        return error == kOk;
      },
      [](const wchar_t*, WIN32_FIND_DATAW& data, DWORD& error) {
        error = script.findError;
        data.dwFileAttributes = script.attributes;
        data.ftLastWriteTime = At(script.ownWrite);
        // Only the search fills in a creation time, so a known creation time must have come from
        // it.
        data.ftCreationTime = At(script.created);
        return error == kOk;
      },
  };
  return calls;
}

TEST(DirectoryTest, AttributesAndTheReasonTheyCannotBeRead) {
  struct Case {
    const char* what;
    DWORD attributes;
    DWORD attributesError;
    DWORD targetError;
    bool isDirectory;
  };
  // Denied access counts differently by step. If the entry's own attributes cannot be read, the
  // entry is taken for a directory; if a link's target cannot be opened, the link is not one.
  const std::vector<Case> cases = {
      {"file", kFile, kOk, kOk, false},
      {"folder", kFolder, kOk, kOk, true},
      {"link to a folder that opens", kFolder | kLink, kOk, kOk, true},
      {"link to a folder that is gone", kFolder | kLink, kOk, ERROR_FILE_NOT_FOUND, false},
      {"link to a folder denied", kFolder | kLink, kOk, ERROR_ACCESS_DENIED, false},
      {"link to a file", kFile | kLink, kOk, kOk, false},
      {"not found", kFile, ERROR_FILE_NOT_FOUND, kOk, false},
      {"folder on the path not found", kFile, ERROR_PATH_NOT_FOUND, kOk, false},
      {"network path not found", kFile, ERROR_BAD_NETPATH, kOk, false},
      {"invalid name", kFile, ERROR_INVALID_NAME, kOk, false},
      {"access denied", kFile, ERROR_ACCESS_DENIED, kOk, true},
      {"sharing violation", kFile, ERROR_SHARING_VIOLATION, kOk, true},
      {"network name gone", kFile, ERROR_BAD_NET_NAME, kOk, true},
  };
  for (const Case& c : cases) {
    script = {};
    script.attributes = c.attributes;
    script.attributesError = c.attributesError;
    script.targetError = c.targetError;
    // The target is a folder in every case, so "link to a file" is false because of the link's own
    // attributes, before the target is asked.
    script.targetAttributes = kFolder;
    EXPECT_EQ(DirectoryTest(ScriptedCalls(), L"C:\\in\\x"), c.isDirectory) << c.what;
  }
}

TEST(ExamineEntry, ModificationTimeFollowsLinksAndFallsBackToTheSearchForAHeldFile) {
  struct Case {
    const char* what;
    DWORD attributes;
    DWORD exError;
    DWORD targetError;
    DWORD findError;
    bool modifiedKnown;
    long long modified;  // ownWrite 1000, targetWrite 2000
    bool creationKnown;
  };
  // For the link whose target is held, the first call succeeds and shows a link, the target call
  // fails with a sharing violation, and the search then answers with the link's own 1000, not the
  // target's 2000.
  const std::vector<Case> cases = {
      {"file", kFile, kOk, kOk, kOk, true, 1000, true},
      {"link to a file: the target's time", kFile | kLink, kOk, kOk, kOk, true, 2000, true},
      {"held by another process", kFile, ERROR_SHARING_VIOLATION, kOk, kOk, true, 1000, true},
      {"locked by another process", kFile, ERROR_LOCK_VIOLATION, kOk, kOk, true, 1000, true},
      {"link whose target is held", kFile | kLink, kOk, ERROR_SHARING_VIOLATION, kOk, true, 1000,
       true},
      {"held, and the search fails too", kFile, ERROR_SHARING_VIOLATION, kOk, ERROR_ACCESS_DENIED,
       false, 0, false},
      // Only a held file earns the search: other failures stand.
      {"access denied", kFile, ERROR_ACCESS_DENIED, kOk, kOk, false, 0, true},
      {"dangling link", kFile | kLink, kOk, ERROR_FILE_NOT_FOUND, kOk, false, 0, true},
      {"link to a folder that is gone", kFolder | kLink, kOk, ERROR_PATH_NOT_FOUND, kOk, false, 0,
       true},
      {"gone since the listing", kFile, ERROR_FILE_NOT_FOUND, kOk, ERROR_FILE_NOT_FOUND, false, 0,
       false},
  };
  for (const Case& c : cases) {
    script = {};
    script.attributes = c.attributes;
    // attributesError stays kOk, so the directory test can read the attributes. A sharing
    // violation there would make the entry a directory, and ExamineEntry would return before
    // reading a time.
    script.exError = c.exError;
    script.targetError = c.targetError;
    script.findError = c.findError;
    const EntryInfo info = ExamineEntry(ScriptedCalls(), L"C:\\in\\x");
    EXPECT_FALSE(info.isDirectory) << c.what;
    EXPECT_EQ(info.modifiedKnown, c.modifiedKnown) << c.what;
    // `modified` has a meaning only when it is known; otherwise a message must say why it is not.
    if (c.modifiedKnown) {
      EXPECT_EQ(info.modified.seconds, c.modified) << c.what;
    } else {
      EXPECT_FALSE(info.modifiedError.empty()) << c.what;
    }
    // The creation time is the entry's own, a link's included.
    EXPECT_EQ(info.creationKnown, c.creationKnown) << c.what;
    if (c.creationKnown) {
      EXPECT_EQ(info.creation.seconds, 500) << c.what;
    }
  }
}

TEST(ExamineEntry, ADirectoryIsNotAskedForItsTimes) {
  script = {};
  script.attributes = kFolder;
  // Were the times asked for, this failure would leave a message in modifiedError. That it stays
  // empty shows ExamineEntry returned first.
  script.exError = ERROR_ACCESS_DENIED;
  const EntryInfo info = ExamineEntry(ScriptedCalls(), L"C:\\in\\sub");
  EXPECT_TRUE(info.isDirectory);
  EXPECT_FALSE(info.modifiedKnown);
  EXPECT_TRUE(info.modifiedError.empty());
}

}  // namespace
}  // namespace qarn
