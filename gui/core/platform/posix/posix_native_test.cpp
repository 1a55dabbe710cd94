/*
 * Checks how files are replaced and read on POSIX, on real files in a scratch folder. The tests
 * write with ReplaceFileBytes or the INI functions, then look at the links, permission bits,
 * content and folder listing left behind. ModeOf and CurrentUmask supply the permissions to
 * compare, so that the expectations follow the umask of the running process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "ini_file.h"
#include "native.h"
#include "scratch_folder.h"

namespace qarn::gui {
namespace {

using testing::ScratchFolder;

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Reads the mask from /proc because umask() can only tell it by setting a new one. The number is
// octal; without such a line the common 022 is assumed.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), 0, 8));
  }
  return 022;
}

TEST(PosixReplaceFile, WritesThroughLinksToTheFileTheyLeadTo) {
  ScratchFolder dir;
  std::filesystem::create_directory(dir.path() / "real");
  dir.Write("real/settings.ini", "old");
  struct Case {
    std::string link, target, finalFile;
  };
  // The order matters: chain.ini leads to relative.ini, which must exist by then.
  const std::vector<Case> cases = {
      {"absolute.ini", dir / "real/settings.ini", "real/settings.ini"},
      {"relative.ini", "real/settings.ini", "real/settings.ini"},
      {"chain.ini", "relative.ini", "real/settings.ini"},
      {"dangling.ini", "real/new.ini", "real/new.ini"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(symlink(c.target.c_str(), (dir / c.link).c_str()), 0);
    // Each case writes its link's name, so the content shows which write arrived.
    ASSERT_TRUE(ReplaceFileBytes(dir / c.link, c.link).ok()) << c.link;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / c.link)) << c.link;
    EXPECT_EQ(dir.Read(c.finalFile), c.link) << c.link;
  }
  // No temporary file is left beside the targets.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"absolute.ini", "chain.ini", "dangling.ini",
                                                   "real", "relative.ini"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "real"), {}), 2);
}

TEST(PosixReplaceFile, KeepsPermissionsAndGivesNewFilesTheUsualOnes) {
  ScratchFolder dir;
  dir.Write("kept", "old");
  chmod((dir / "kept").c_str(), 0640);
  ASSERT_TRUE(ReplaceFileBytes(dir / "kept", "new").ok());
  EXPECT_EQ(ModeOf(dir / "kept"), 0640u);

  const mode_t usual = 0666 & ~CurrentUmask();
  ASSERT_TRUE(ReplaceFileBytes(dir / "fresh", "new").ok());
  EXPECT_EQ(ModeOf(dir / "fresh"), usual);
  ASSERT_TRUE(ReplaceFileBytes(dir / "script", "#!/bin/sh\n", true).ok());
  // With umask 022 the usual mode is 0644; its read bits 0444 shifted right by two give 0111, so a
  // script gets 0755.
  EXPECT_EQ(ModeOf(dir / "script"), usual | ((usual & 0444) >> 2));
}

TEST(PosixReplaceFile, LeavesAReadOnlySettingsFileAsItIs) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  ScratchFolder dir;
  dir.Write("Settings.ini", "[Settings]\nmask=*.txt\n");
  chmod((dir / "Settings.ini").c_str(), 0444);
  const IniWriteResult result = WriteIniString(dir / "Settings.ini", "Settings", "mask", "*.jpg");
  EXPECT_EQ(result.message, "Unable to write to " + (dir / "Settings.ini"));
  EXPECT_EQ(dir.Read("Settings.ini"), "[Settings]\nmask=*.txt\n");
}

TEST(PosixText, BytesThatAreNotUtf8SurviveAReadAndAWrite) {
  ScratchFolder dir;
  // A lone E9 byte at the end of the text is not valid UTF-8, so a lossy conversion on the way in
  // or out would change it.
  const std::string latin1Folder = "/photos/caf\xE9";
  ASSERT_TRUE(WriteIniString(dir / "s.ini", "Settings", "folder", latin1Folder).ok());
  EXPECT_EQ(dir.Read("s.ini"), "[Settings]\nfolder=" + latin1Folder + "\n");
  EXPECT_EQ(ReadIniString(dir / "s.ini", "Settings", "folder", ""), latin1Folder);
}

}  // namespace
}  // namespace qarn::gui
