#include "linux_entry_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "context_menu.h"
#include "scratch_folder.h"
#include "thunar_actions.h"
#include "xdg_context_menu_store.h"

extern char** environ;

namespace qarn::gui {
namespace {

using testing::ScratchFolder;
using Part = XdgContextMenuStore::Part;

// Paths with the characters that quoting must get right.
const std::string kAwkwardName = "it's a \"test\" $HOME `id` 100\\ <&> dir";

// All three execute bits must be set. ReplaceFileBytes takes them from the read bits, so under
// umask 022 a new file of 0644 becomes 0755 and counts, while a Nemo file stays 0644 and does not.
bool IsExecutable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && (st.st_mode & 0111) == 0111;
}

const std::string kAdded =
    "Item added to the folder context menu of Dolphin, Nautilus, Nemo, Thunar, Caja, PCManFM and "
    "PCManFM-Qt";
const std::string kRemoved =
    "Item removed from the folder context menu of Dolphin, Nautilus, Nemo, Thunar, Caja, PCManFM "
    "and PCManFM-Qt";

// A store in a scratch home: data/, config/ and etc-xdg/ for the system's
// configuration.
XdgContextMenuStore StoreIn(const ScratchFolder& home) {
  return XdgContextMenuStore(home / "data", home / "config", {home / "etc-xdg"});
}

TEST(XdgContextMenuStore, AddsRemovesAndRepairsEachFile) {
  ScratchFolder home;
  XdgContextMenuStore store = StoreIn(home);
  const std::string program = "/opt/" + kAwkwardName + "/qarng";

  EXPECT_EQ(CheckMenuStatus(store, program).caption, AddCaption());
  ToggleOutcome added = ToggleEntry(store, program);
  EXPECT_EQ(added.information, kAdded);
  EXPECT_EQ(added.caption, RemoveCaption());
  EXPECT_EQ(added.error, "");
  const std::vector<std::pair<Part, bool>> files = {{Part::kThunar, false},
                                                    {Part::kDolphin, true},
                                                    {Part::kNautilus, true},
                                                    {Part::kNemo, false},
                                                    {Part::kFileManagerActions, false}};
  for (const auto& [part, executable] : files) {
    EXPECT_TRUE(std::filesystem::exists(store.FileOf(part))) << store.FileOf(part);
    EXPECT_EQ(IsExecutable(store.FileOf(part)), executable) << store.FileOf(part);
  }
  EXPECT_EQ(store.FileOf(Part::kThunar), home / "config/Thunar/uca.xml");
  EXPECT_EQ(store.FileOf(Part::kDolphin), home / "data/kio/servicemenus/quarrin.desktop");
  EXPECT_EQ(store.FileOf(Part::kNautilus), home / "data/nautilus/scripts/Quarrin...");
  EXPECT_EQ(store.FileOf(Part::kNemo), home / "data/nemo/actions/quarrin.nemo_action");
  EXPECT_EQ(store.FileOf(Part::kFileManagerActions),
            home / "data/file-manager/actions/quarrin.desktop");
  EXPECT_EQ(home.Read(store.FileOf(Part::kThunar)), NewThunarActionsFile(ThunarAction(program)));

  // A start of a copy elsewhere, here the same path in other letter case,
  // re-points the files; a missing one stays missing.
  std::filesystem::remove(store.FileOf(Part::kNemo));
  const std::string otherCopy = "/OPT/" + kAwkwardName + "/qarng";
  EXPECT_EQ(CheckMenuStatus(store, otherCopy).caption, RemoveCaption());
  EXPECT_EQ(home.Read(store.FileOf(Part::kDolphin)), DolphinServiceMenu(otherCopy));
  EXPECT_EQ(home.Read(store.FileOf(Part::kNautilus)), NautilusScript(otherCopy));
  EXPECT_EQ(home.Read(store.FileOf(Part::kFileManagerActions)), FileManagerAction(otherCopy));
  EXPECT_EQ(home.Read(store.FileOf(Part::kThunar)), NewThunarActionsFile(ThunarAction(otherCopy)));
  EXPECT_FALSE(std::filesystem::exists(store.FileOf(Part::kNemo)));

  ToggleOutcome removed = ToggleEntry(store, otherCopy);
  EXPECT_EQ(removed.information, kRemoved);
  EXPECT_EQ(removed.caption, AddCaption());
  for (const auto& [part, executable] : files) {
    EXPECT_FALSE(std::filesystem::exists(store.FileOf(part))) << store.FileOf(part);
  }
}

// The user's uca.xml, with actions of the user's own: adding puts ours in,
// removing takes only ours out. Thunar reads the system's file while the
// user has none, so a new one starts from it.
TEST(XdgContextMenuStore, KeepsTheUsersThunarActions) {
  const std::string other =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<!-- mine -->\n<action>\n"
      "\t<name>Mine</name>\n\t<unique-id>42-1</unique-id>\n\t<command>true</command>\n"
      "\t<directories/>\n</action>\n</actions>\n";
  const std::string program = "/opt/" + kAwkwardName + "/qarng";
  struct Case {
    const char* name;
    std::optional<std::string> user, system;
    std::string added;                   // the user's file after adding
    std::optional<std::string> removed;  // and after removing
  };
  const std::string withOurs =
      other.substr(0, other.size() - 11) + ThunarAction(program) + "\n</actions>\n";
  const std::vector<Case> cases = {
      {"none", std::nullopt, std::nullopt, NewThunarActionsFile(ThunarAction(program)),
       std::nullopt},
      {"the user's own", other, std::nullopt, withOurs, other},
      {"the user's own with our old action",
       other.substr(0, other.size() - 11) + ThunarAction("/old/qarng") + "\n</actions>\n",
       std::nullopt, withOurs, other},
      {"an empty one", "", std::nullopt, NewThunarActionsFile(ThunarAction(program)), std::nullopt},
      {"the system's", std::nullopt, other, withOurs, std::nullopt},
      // A user who emptied the list keeps it empty.
      {"the user's own before the system's", NewThunarActionsFile({}), other,
       NewThunarActionsFile(ThunarAction(program)), NewThunarActionsFile({})},
  };
  for (const Case& c : cases) {
    ScratchFolder home;
    XdgContextMenuStore store = StoreIn(home);
    std::filesystem::create_directories(home.path() / "config/Thunar");
    std::filesystem::create_directories(home.path() / "etc-xdg/Thunar");
    if (c.user) home.Write("config/Thunar/uca.xml", *c.user);
    if (c.system) home.Write("etc-xdg/Thunar/uca.xml", *c.system);

    ASSERT_EQ(ToggleEntry(store, program).error, "") << c.name;
    EXPECT_EQ(home.Read(store.FileOf(Part::kThunar)), c.added) << c.name;
    ASSERT_EQ(ToggleEntry(store, program).error, "") << c.name;
    if (c.removed) {
      EXPECT_EQ(home.Read(store.FileOf(Part::kThunar)), *c.removed) << c.name;
    } else {
      EXPECT_FALSE(std::filesystem::exists(store.FileOf(Part::kThunar))) << c.name;
    }
    if (c.system) {
      EXPECT_EQ(home.Read("etc-xdg/Thunar/uca.xml"), *c.system) << c.name;
    }
  }
}

TEST(XdgContextMenuStore, AUcaXmlThatIsALinkStaysALink) {
  ScratchFolder home;
  XdgContextMenuStore store = StoreIn(home);
  std::filesystem::create_directories(home.path() / "config/Thunar");
  home.Write("dotfiles-uca.xml", NewThunarActionsFile({}));
  std::filesystem::create_symlink(home.path() / "dotfiles-uca.xml",
                                  home.path() / "config/Thunar/uca.xml");
  const std::string program = "/usr/bin/qarng";
  ASSERT_EQ(ToggleEntry(store, program).error, "");
  EXPECT_EQ(home.Read("dotfiles-uca.xml"), NewThunarActionsFile(ThunarAction(program)));
  ASSERT_EQ(ToggleEntry(store, program).error, "");
  EXPECT_TRUE(std::filesystem::is_symlink(home.path() / "config/Thunar/uca.xml"));
  EXPECT_EQ(home.Read("dotfiles-uca.xml"), NewThunarActionsFile({}));
}

TEST(XdgContextMenuStore, AUcaXmlThatIsNotXmlIsReportedAndLeftAlone) {
  ScratchFolder home;
  XdgContextMenuStore store = StoreIn(home);
  const std::string program = "/opt/" + kAwkwardName + "/qarng";
  const std::string uca = home / "config/Thunar/uca.xml";
  std::filesystem::create_directories(home.path() / "config/Thunar");
  const std::string broken = "<actions>\n<action><name>Mine &</name></action>\n</actions>\n";
  home.Write(uca, broken);

  // Adding writes nothing at all: Thunar's part comes first.
  ToggleOutcome added = ToggleEntry(store, program);
  EXPECT_EQ(added.error, "parse(" + uca +
                             "): line 2: a \"&\" that starts no reference; Thunar's actions "
                             "are left as they are");
  EXPECT_EQ(added.caption, std::nullopt);
  EXPECT_EQ(home.Read(uca), broken);
  EXPECT_FALSE(std::filesystem::exists(store.FileOf(Part::kDolphin)));

  // Broken after the adding: a start repairs the rest and leaves it; a
  // removal cannot tell what to take out of it and removes nothing.
  std::filesystem::remove(uca);
  ASSERT_EQ(ToggleEntry(store, program).error, "");
  const std::string ours = home.Read(uca);
  home.Write(uca, ours + "<stray>");
  const std::string otherCopy = "/other/qarng";
  EXPECT_EQ(CheckMenuStatus(store, otherCopy).error, "");
  EXPECT_EQ(home.Read(store.FileOf(Part::kDolphin)), DolphinServiceMenu(otherCopy));
  EXPECT_EQ(home.Read(uca), ours + "<stray>");
  ToggleOutcome removed = ToggleEntry(store, otherCopy);
  EXPECT_EQ(removed.error.rfind("parse(" + uca + "): line ", 0), 0u) << removed.error;
  EXPECT_NE(removed.error.find("; Quarrin's action in it is left as it is"), std::string::npos);
  EXPECT_EQ(removed.caption, std::nullopt);
  EXPECT_EQ(home.Read(uca), ours + "<stray>");
  EXPECT_TRUE(std::filesystem::exists(store.FileOf(Part::kDolphin)));
}

TEST(XdgContextMenuStore, FailuresLeaveTheCaptionAsItWas) {
  struct Case {
    const char* name;
    std::function<std::string(const ScratchFolder&)> dataHome;
    std::string program;
    std::string errorStart;
    bool configHome = true;
  };
  const std::vector<Case> cases = {
      // A data home that is a file: no folder can be made in it.
      {"unwritable",
       [](const ScratchFolder& d) {
         d.Write("file", "");
         return d / "file";
       },
       "/usr/bin/qarng", "mkdir("},
      {"unknown data home", [](const ScratchFolder&) { return std::string(); }, "/usr/bin/qarng",
       "neither XDG_DATA_HOME nor HOME"},
      {"program path with %", [](const ScratchFolder& d) { return d.path().string(); },
       "/opt/100%F/qarng", "the program path /opt/100%F/qarng holds"},
      {"program path not UTF-8", [](const ScratchFolder& d) { return d.path().string(); },
       "/opt/caf\xE9/qarng", "the program path"},
      {"program path with a control character",
       [](const ScratchFolder& d) { return d.path().string(); }, "/opt/bell\a/qarng",
       "the program path /opt/bell\a/qarng holds a control character"},
      {"unknown config home", [](const ScratchFolder& d) { return d.path().string(); },
       "/usr/bin/qarng", "neither XDG_CONFIG_HOME nor HOME", false},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    XdgContextMenuStore store(c.dataHome(dir), c.configHome ? dir / "config" : std::string());
    const ToggleOutcome outcome = ToggleEntry(store, c.program);
    EXPECT_EQ(outcome.information, "") << c.name;
    EXPECT_EQ(outcome.caption, std::nullopt) << c.name;
    EXPECT_EQ(outcome.error.rfind(c.errorStart, 0), 0u) << c.name << ": " << outcome.error;
    EXPECT_EQ(CheckMenuStatus(store, c.program).caption, AddCaption()) << c.name;
  }
}

TEST(XdgContextMenuStore, FindsItsFoldersAsTheXdgRulesSay) {
  struct Case {
    const char *xdgData, *xdgConfig, *xdgDirs, *home;
    std::string data, config;
    std::vector<std::string> dirs;
  };
  const std::vector<Case> cases = {
      {"/x/data",
       "/x/config",
       "/x/etc:relative::/y/etc",
       "/home/u",
       "/x/data",
       "/x/config",
       {"/x/etc", "/y/etc"}},
      {"relative/data",
       "relative",
       "relative",
       "/home/u",
       "/home/u/.local/share",
       "/home/u/.config",
       {"/etc/xdg"}},
      {"", "", "", "/home/u", "/home/u/.local/share", "/home/u/.config", {"/etc/xdg"}},
      {nullptr,
       nullptr,
       nullptr,
       "/home/u",
       "/home/u/.local/share",
       "/home/u/.config",
       {"/etc/xdg"}},
      {nullptr, nullptr, nullptr, nullptr, "", "", {"/etc/xdg"}},
  };
  const char* const names[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "HOME"};
  std::vector<std::optional<std::string>> saved;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
  }
  const auto put = [](const char* name, const char* value) {
    value ? setenv(name, value, 1) : unsetenv(name);
  };
  for (const Case& c : cases) {
    put("XDG_DATA_HOME", c.xdgData);
    put("XDG_CONFIG_HOME", c.xdgConfig);
    put("XDG_CONFIG_DIRS", c.xdgDirs);
    put("HOME", c.home);
    EXPECT_EQ(XdgContextMenuStore::DataHomeFromEnvironment(), c.data);
    EXPECT_EQ(XdgContextMenuStore::ConfigHomeFromEnvironment(), c.config);
    EXPECT_EQ(XdgContextMenuStore::ConfigDirsFromEnvironment(), c.dirs);
  }
  for (std::size_t i = 0; i < saved.size(); ++i) {
    put(names[i], saved[i] ? saved[i]->c_str() : nullptr);
  }
}

// The output of a command line of the test's own (stderr with it), or
// nullopt when its program is not installed.
std::optional<std::string> OutputOf(const std::string& program, const std::string& arguments) {
  // A fixed command line, run only to learn whether the tool is installed.
  if (std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) != 0) {  // NOLINT
    return std::nullopt;
  }
  const std::string command = program + " " + arguments + " 2>&1";
  // The command line is the test's own, around files in its scratch folder.
  FILE* pipe = popen(command.c_str(), "r");  // NOLINT(cert-env33-c)
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}

TEST(LinuxEntryFiles, TheDesktopFilesPassDesktopFileValidate) {
  const std::string program = "/opt/" + kAwkwardName + "/qarng";
  // The validator knows only the freedesktop types: it refuses the keys that
  // every KDE service menu has under Type=Service, the type Action itself,
  // and the keys of the file-manager actions, and it does not look into the
  // action's profile. The profile's Exec line therefore gets validated in an
  // application entry of its own. Anything else it says counts.
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"Dolphin",
       DolphinServiceMenu(program),
       {"\" is present in group \"Desktop Entry\", but the type is \"Service\""}},
      {"file-manager action",
       FileManagerAction(program),
       {"error: value \"Action\" for key \"Type\" in group \"Desktop Entry\" is not a "
        "registered type value",
        "error: file contains key \"Tooltip\" in group \"Desktop Entry\", but keys extending "
        "the format should start with \"X-\"",
        "error: file contains key \"Profiles\" in group \"Desktop Entry\", but keys extending "
        "the format should start with \"X-\""}},
      {"file-manager action's Exec",
       "[Desktop Entry]\nType=Application\nName=Quarrin\nExec=" +
           KeyFileValue(DesktopExecArgument(program) + " %f") + "\n",
       {}},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    dir.Write("quarrin.desktop", c.file);
    const auto output = OutputOf("desktop-file-validate", ShellWord(dir / "quarrin.desktop"));
    if (!output) GTEST_SKIP() << "desktop-file-validate is not installed";
    std::string remarks;
    std::vector<bool> seen(c.expected.size());
    for (std::size_t start = 0, end; start < output->size(); start = end + 1) {
      end = output->find('\n', start);
      if (end == std::string::npos) end = output->size();
      const std::string line = output->substr(start, end - start);
      bool known = false;
      for (std::size_t i = 0; i < c.expected.size(); ++i) {
        if (line.find(c.expected[i]) != std::string::npos) known = seen[i] = true;
      }
      if (!known) remarks += line + "\n";
    }
    EXPECT_EQ(remarks, "") << c.name << ":\n" << *output;
    if (c.expected.size() > 1) {
      // The file is read as a whole: every key it was to refuse is refused.
      EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(seen.size()))
          << c.name << ":\n"
          << *output;
    }
  }
}

// Thunar's uca.xml as an XML parser of its own reads it: the command of the
// action with Quarrin's unique id; nullopt without python3.
std::optional<std::string> ThunarCommandOf(const std::string& file) {
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "for a in E.parse(sys.argv[1]).getroot().findall('action'):\n"
      "    if a.findtext('unique-id') == sys.argv[2]:\n"
      "        sys.stdout.buffer.write(a.findtext('command').encode('utf-8', 'surrogateescape'))\n";
  return OutputOf("python3", "-c " + ShellWord(script) + " " + ShellWord(file) + " " +
                                 ShellWord(std::string(kThunarActionId)));
}

// ---- The file managers' side, as they read and start the entries ----

// A desktop (key) file's value as its readers unescape it.
std::string KeyFileUnescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    // The two texts run in parallel: the position of the escape letter in the first gives its
    // character in the second, so "a\sb" becomes "a b". A letter not listed keeps its backslash.
    const std::string_view from = "sntr\\", to = " \n\t\r\\";
    const std::size_t at = from.find(next);
    out += at == std::string_view::npos ? std::string{'\\', next} : std::string{to[at]};
  }
  return out;
}

// Finds the key only after a line break, so it cannot match inside a longer key, but also not on
// the first line. The 2 skips that line break and the "=": in "[G]\nExec=x" the match is at 3 and
// the value starts at 3 + 4 + 2 = 9. The first match in the file wins, and a missing key gives an
// empty text.
std::string ValueOf(const std::string& file, const std::string& key) {
  const std::size_t at = file.find("\n" + key + "=");
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size() + 2;
  return KeyFileUnescape(file.substr(start, file.find('\n', start) - start));
}

// The Desktop Entry rules for Exec: arguments apart by blanks, quoted ones
// in double quotation marks with \" \` \$ \\ escaped; "%f" stands alone for
// the file, "%%" for "%".
std::vector<std::string> ExpandDesktopExec(const std::string& exec, const std::string& path) {
  std::vector<std::string> argv;
  std::string word;
  // inWord is kept apart from the word's content so that a quoted empty argument still counts as
  // one.
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size()) {
        word += exec[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == ' ') {
      if (inWord) argv.push_back(word);
      word.clear();
      inWord = false;
    } else {
      inWord = true;
      if (c == '"') {
        quoted = true;
      } else {
        word += c;
      }
    }
  }
  if (inWord) argv.push_back(word);
  for (std::string& arg : argv) {
    // The path goes in after the splitting, so blanks and quotation marks in it cannot divide the
    // argument.
    if (arg == "%f") {
      arg = path;
      continue;
    }
    // Moving on by one after the erase steps over the "%" that was kept, so "%%%%" becomes "%%"
    // and not "%".
    for (std::size_t at = 0; (at = arg.find("%%", at)) != std::string::npos; ++at) {
      arg.erase(at, 1);
    }
  }
  return argv;
}

// A command line split as GLib's g_shell_parse_argv splits it.
std::vector<std::string> SplitAsGLib(const std::string& line) {
  std::vector<std::string> argv;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) argv.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      while (++i < line.size() && line[i] != '\'') word += line[i];
    } else if (c == '"') {
      while (++i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size() &&
            std::string_view("\"\\$`\n").find(line[i + 1]) != std::string_view::npos) {
          ++i;
          if (line[i] == '\n') continue;
        }
        word += line[i];
      }
    } else if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
    } else {
      word += c;
    }
  }
  if (inWord) argv.push_back(word);
  return argv;
}

// Nemo with Quote=double: the path, its '"', '\', '$' and '`' escaped, goes
// into the text between double quotation marks in place of %F, and the
// result is split as GLib splits it.
std::vector<std::string> ExpandNemoExec(const std::string& exec, const std::string& path) {
  std::string escaped = "\"";
  for (char c : path) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') escaped += '\\';
    escaped += c;
  }
  escaped += "\"";
  std::string line = exec;
  line.replace(line.find("%F"), 2, escaped);
  return SplitAsGLib(line);
}

// GLib's g_shell_quote, with which Thunar, PCManFM, PCManFM-Qt and
// caja-actions put a path in place of %f.
std::string GShellQuote(const std::string& path) {
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The file-manager actions' Exec as PCManFM-Qt's libfm-qt and caja-actions
// start it: %f replaced by the quoted path, "%%" by "%", the result split as
// GLib splits it.
std::vector<std::string> ExpandActionsExec(const std::string& exec, const std::string& path) {
  std::string line;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] == '%' && i + 1 < exec.size()) {
      const char code = exec[++i];
      if (code == 'f') line += GShellQuote(path);
      if (code == '%') line += '%';
    } else {
      line += exec[i];
    }
  }
  return SplitAsGLib(line);
}

// Thunar's command: %f replaced by the quoted path, run by /bin/sh -c.
std::vector<std::string> ExpandThunarCommand(const std::string& command, const std::string& path) {
  std::string line;
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '%' && i + 1 < command.size()) {
      const char code = command[++i];
      if (code == 'f') line += GShellQuote(path);
      if (code == '%') line += '%';
    } else {
      line += command[i];
    }
  }
  return {"/bin/sh", "-c", line};
}

// Starts argv (argv[0] is the program) in `folder` with the environment
// changed by `env` ("NAME=value" to set, "NAME" to drop) and waits for it.
int RunIn(const std::vector<std::string>& argv, const std::string& folder,
          const std::vector<std::string>& env) {
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    // A name in env removes the inherited entry whether or not it brings a new value, so the old
    // value cannot stand beside the new one.
    for (const std::string& mine : env) changed |= mine.substr(0, mine.find('=')) == name;
    if (!changed) envStrings.push_back(entry);
  }
  for (const std::string& mine : env) {
    if (mine.find('=') != std::string::npos) envStrings.push_back(mine);
  }
  std::vector<char*> envp, args;
  // Pointers are taken only when the vector of strings is complete, since a later push_back could
  // move the strings. posix_spawn finds the end of each list by its null pointer.
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = argv;
  for (std::string& a : argStrings) args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal gives -1, which no exit status (0 to 255) can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Counts only pieces that end with a NUL, so "a\0\0" gives "a" and an empty argument, an empty
// text gives none, and an unfinished tail is dropped.
std::vector<std::string> SplitAtNul(const std::string& text) {
  std::vector<std::string> parts;
  for (std::size_t start = 0, nul; (nul = text.find('\0', start)) != std::string::npos;
       start = nul + 1) {
    parts.push_back(text.substr(start, nul - start));
  }
  return parts;
}

// What a started program reports and how it is told where: the stand-in
// writes its arguments; qarng itself, in a build with tests, the folder its
// window opened on (gui/qt/test_hooks.h), headless and with a data home of its
// own so that its start repairs no entry.
struct Starter {
  const char* name;
  std::string program;
  std::function<std::vector<std::string>(const ScratchFolder&, const std::string& log)> env;
};

std::vector<Starter> Starters() {
  std::vector<Starter> starters = {
      {"stand-in", QARN_ARGV_RECORDER,
       [](const ScratchFolder&, const std::string& log) {
         return std::vector<std::string>{"QARN_ARGV_FILE=" + log};
       }},
  };
#ifdef QARNG_PROGRAM
  starters.push_back({"qarng", QARNG_PROGRAM, [](const ScratchFolder& dir, const std::string& log) {
                        return std::vector<std::string>{
                            "QARNG_SELECTION_FILE=" + log, "QT_QPA_PLATFORM=offscreen",
                            "XDG_DATA_HOME=" + (dir / "qarng-data"),
                            "XDG_CONFIG_HOME=" + (dir / "qarng-config")};
                      }});
#endif
  return starters;
}

TEST(LinuxEntryFiles, EachFileManagerStartsTheProgramWithExactlyTheFolder) {
  for (const Starter& starter : Starters()) {
    SCOPED_TRACE(starter.name);
    ScratchFolder dir;
    // The program itself lies in a folder with an awkward name.
    std::filesystem::create_directories(dir.path() / kAwkwardName / "bin");
    const std::string program = dir / (kAwkwardName + "/bin/qarng");
    std::filesystem::copy_file(starter.program, program);
    const std::string parent = dir / (kAwkwardName + "/photos");
    const std::string folderName = "Bob's \"best\" $PATH `id` shots, caf\u00e9 \u65e5\u672c";
    const std::string folder = (std::filesystem::path(parent) / folderName).string();
    std::filesystem::create_directories(folder);
    const std::string log = dir / "argv";

    XdgContextMenuStore store = StoreIn(dir);
    ASSERT_EQ(ToggleEntry(store, program).error, "");
    const std::string dolphin = dir.Read(store.FileOf(Part::kDolphin));
    const std::string nemo = dir.Read(store.FileOf(Part::kNemo));
    const std::string actions = dir.Read(store.FileOf(Part::kFileManagerActions));
    EXPECT_NE(dolphin.find("MimeType=inode/directory;\n"), std::string::npos);
    EXPECT_NE(nemo.find("Extensions=dir;\nQuote=double\n"), std::string::npos);
    EXPECT_NE(actions.find("\nMimeTypes=inode/directory;\n"), std::string::npos);
    EXPECT_NE(ThunarAction(program).find("\t<patterns>*</patterns>\n\t<directories/>\n"),
              std::string::npos);

    struct Case {
      const char* name;
      std::vector<std::string> argv;
      std::vector<std::string> env;
      std::vector<std::string> expected;
    };
    const std::string script = store.FileOf(Part::kNautilus);
    const std::vector<Case> cases = {
        {"Dolphin", ExpandDesktopExec(ValueOf(dolphin, "Exec"), folder), {}, {folder}},
        {"Nemo", ExpandNemoExec(ValueOf(nemo, "Exec"), folder), {}, {folder}},
        {"Nautilus",
         {script, folderName},
         {"NAUTILUS_SCRIPT_SELECTED_FILE_PATHS=" + folder + "\n"},
         {folder}},
        {"Nautilus, two selected",
         {script, folderName, "other"},
         {"NAUTILUS_SCRIPT_SELECTED_FILE_PATHS=" + folder + ("\n" + parent) + "/other\n"},
         {folder}},
        {"Nautilus, names only",
         {script, folderName},
         {"NAUTILUS_SCRIPT_SELECTED_FILE_PATHS"},
         {folder}},
        {"Nautilus, nothing selected", {script}, {"NAUTILUS_SCRIPT_SELECTED_FILE_PATHS"}, {}},
        {"PCManFM, PCManFM-Qt and Caja",
         ExpandActionsExec(ValueOf(actions, "Exec"), folder),
         {},
         {folder}},
    };
    // Thunar's command as an XML parser reads it out of uca.xml.
    std::vector<Case> withThunar = cases;
    if (const auto command = ThunarCommandOf(store.FileOf(Part::kThunar))) {
      withThunar.push_back({"Thunar", ExpandThunarCommand(*command, folder), {}, {folder}});
    } else {
      ADD_FAILURE() << "python3, which reads Thunar's uca.xml here, is not installed";
    }
    for (const Case& c : withThunar) {
      std::filesystem::remove(log);
      std::vector<std::string> env = c.env;
      for (std::string& mine : starter.env(dir, log)) env.push_back(mine);
      ASSERT_FALSE(c.argv.empty()) << c.name;
      EXPECT_EQ(RunIn(c.argv, parent, env), 0) << c.name;
      EXPECT_TRUE(std::filesystem::exists(log)) << c.name;
      EXPECT_EQ(SplitAtNul(dir.Read(log)), c.expected) << c.name;
    }
  }
}

}  // namespace
}  // namespace qarn::gui
