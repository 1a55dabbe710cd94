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
#include "xdg_context_menu_store.h"

extern char** environ;

namespace qarn::gui {
namespace {

using testing::ScratchFolder;
using Part = XdgContextMenuStore::Part;

// Paths with the characters that quoting must get right.
const std::string kAwkwardName = "it's a \"test\" $HOME `id` 100\\ dir";

bool IsExecutable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && (st.st_mode & 0111) == 0111;
}

TEST(XdgContextMenuStore, AddsRemovesAndRepairsTheThreeFiles) {
  ScratchFolder home;
  XdgContextMenuStore store(home.path().string());
  const std::string program = "/opt/" + kAwkwardName + "/qarng";

  EXPECT_EQ(CheckMenuStatus(store, program).caption, AddCaption());
  ToggleOutcome added = ToggleEntry(store, program);
  EXPECT_EQ(added.information,
            "Item added to the folder context menu of Dolphin, Nautilus and Nemo");
  EXPECT_EQ(added.caption, RemoveCaption());
  EXPECT_EQ(added.error, "");
  const std::vector<std::pair<Part, bool>> files = {
      {Part::kDolphin, true}, {Part::kNautilus, true}, {Part::kNemo, false}};
  for (const auto& [part, executable] : files) {
    EXPECT_TRUE(std::filesystem::exists(store.FileOf(part))) << store.FileOf(part);
    EXPECT_EQ(IsExecutable(store.FileOf(part)), executable) << store.FileOf(part);
  }
  EXPECT_EQ(store.FileOf(Part::kDolphin), home / "kio/servicemenus/quarrin.desktop");
  EXPECT_EQ(store.FileOf(Part::kNautilus), home / "nautilus/scripts/Quarrin...");
  EXPECT_EQ(store.FileOf(Part::kNemo), home / "nemo/actions/quarrin.nemo_action");

  // A start of a copy elsewhere, here the same path in other letter case,
  // re-points the files; a missing one stays missing.
  std::filesystem::remove(store.FileOf(Part::kNemo));
  const std::string otherCopy = "/OPT/" + kAwkwardName + "/qarng";
  EXPECT_EQ(CheckMenuStatus(store, otherCopy).caption, RemoveCaption());
  EXPECT_EQ(home.Read(store.FileOf(Part::kDolphin)), DolphinServiceMenu(otherCopy));
  EXPECT_EQ(home.Read(store.FileOf(Part::kNautilus)), NautilusScript(otherCopy));
  EXPECT_FALSE(std::filesystem::exists(store.FileOf(Part::kNemo)));

  ToggleOutcome removed = ToggleEntry(store, otherCopy);
  EXPECT_EQ(removed.information,
            "Item removed from the folder context menu of Dolphin, Nautilus and Nemo");
  EXPECT_EQ(removed.caption, AddCaption());
  for (const auto& [part, executable] : files) {
    EXPECT_FALSE(std::filesystem::exists(store.FileOf(part))) << store.FileOf(part);
  }
}

TEST(XdgContextMenuStore, FailuresLeaveTheCaptionAsItWas) {
  struct Case {
    const char* name;
    std::function<std::string(const ScratchFolder&)> dataHome;
    std::string program;
    std::string errorStart;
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
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    XdgContextMenuStore store(c.dataHome(dir));
    const ToggleOutcome outcome = ToggleEntry(store, c.program);
    EXPECT_EQ(outcome.information, "") << c.name;
    EXPECT_EQ(outcome.caption, std::nullopt) << c.name;
    EXPECT_EQ(outcome.error.rfind(c.errorStart, 0), 0u) << c.name << ": " << outcome.error;
    EXPECT_EQ(CheckMenuStatus(store, c.program).caption, AddCaption()) << c.name;
  }
}

TEST(XdgContextMenuStore, FindsTheDataHomeAsTheXdgRulesSay) {
  struct Case {
    const char *xdg, *home, *expected;
  };
  const std::vector<Case> cases = {
      {"/x/data", "/home/u", "/x/data"},
      {"relative/data", "/home/u", "/home/u/.local/share"},
      {"", "/home/u", "/home/u/.local/share"},
      {nullptr, "/home/u", "/home/u/.local/share"},
      {nullptr, nullptr, ""},
  };
  const auto keep = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto put = [](const char* name, const char* value) {
    value ? setenv(name, value, 1) : unsetenv(name);
  };
  const auto savedXdg = keep("XDG_DATA_HOME"), savedHome = keep("HOME");
  for (const Case& c : cases) {
    put("XDG_DATA_HOME", c.xdg);
    put("HOME", c.home);
    EXPECT_EQ(XdgContextMenuStore::DataHomeFromEnvironment(), c.expected);
  }
  put("XDG_DATA_HOME", savedXdg ? savedXdg->c_str() : nullptr);
  put("HOME", savedHome ? savedHome->c_str() : nullptr);
}

TEST(LinuxEntryFiles, TheDolphinServiceMenuPassesDesktopFileValidate) {
  // A fixed command line, run only to learn whether the tool is installed.
  // NOLINTNEXTLINE(cert-env33-c)
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "desktop-file-validate is not installed";
  }
  ScratchFolder dir;
  dir.Write("quarrin.desktop", DolphinServiceMenu("/opt/" + kAwkwardName + "/qarng"));
  const std::string command = "desktop-file-validate '" + (dir / "quarrin.desktop") + "' 2>&1";
  std::string output;
  // The command line is the test's own, around a file in its scratch folder.
  FILE* pipe = popen(command.c_str(), "r");  // NOLINT(cert-env33-c)
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  // The validator knows only the freedesktop types and refuses the keys that
  // every KDE service menu has under Type=Service; anything else it says,
  // about the Exec line above all, counts.
  std::string remarks;
  for (std::size_t start = 0, end; start < output.size(); start = end + 1) {
    end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    if (line.find("\" is present in group \"Desktop Entry\", but the type is \"Service\"") ==
        std::string::npos) {
      remarks += line + "\n";
    }
  }
  EXPECT_EQ(remarks, "") << output;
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
    const std::string_view from = "sntr\\", to = " \n\t\r\\";
    const std::size_t at = from.find(next);
    out += at == std::string_view::npos ? std::string{'\\', next} : std::string{to[at]};
  }
  return out;
}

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
    if (arg == "%f") {
      arg = path;
      continue;
    }
    for (std::size_t at = 0; (at = arg.find("%%", at)) != std::string::npos; ++at) {
      arg.erase(at, 1);
    }
  }
  return argv;
}

// Nemo with Quote=double: the path, its '"', '\', '$' and '`' escaped, goes
// into the text between double quotation marks in place of %F, and the
// result is split as GLib's g_shell_parse_argv splits it.
std::vector<std::string> ExpandNemoExec(const std::string& exec, const std::string& path) {
  std::string escaped = "\"";
  for (char c : path) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') escaped += '\\';
    escaped += c;
  }
  escaped += "\"";
  std::string line = exec;
  line.replace(line.find("%F"), 2, escaped);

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

// Starts argv (argv[0] is the program) in `folder` with the environment
// changed by `env` ("NAME=value" to set, "NAME" to drop) and waits for it.
int RunIn(const std::vector<std::string>& argv, const std::string& folder,
          const std::vector<std::string>& env) {
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const std::string& mine : env) changed |= mine.substr(0, mine.find('=')) == name;
    if (!changed) envStrings.push_back(entry);
  }
  for (const std::string& mine : env) {
    if (mine.find('=') != std::string::npos) envStrings.push_back(mine);
  }
  std::vector<char*> envp, args;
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
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
                        return std::vector<std::string>{"QARNG_SELECTION_FILE=" + log,
                                                        "QT_QPA_PLATFORM=offscreen",
                                                        "XDG_DATA_HOME=" + (dir / "qarng-data")};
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
    const std::string folderName = "Bob's \"best\" $PATH shots";
    const std::string folder = (std::filesystem::path(parent) / folderName).string();
    std::filesystem::create_directories(folder);
    const std::string log = dir / "argv";

    XdgContextMenuStore store((dir.path() / "data").string());
    ASSERT_EQ(ToggleEntry(store, program).error, "");
    const std::string dolphin = dir.Read(store.FileOf(Part::kDolphin));
    const std::string nemo = dir.Read(store.FileOf(Part::kNemo));
    EXPECT_NE(dolphin.find("MimeType=inode/directory;\n"), std::string::npos);
    EXPECT_NE(nemo.find("Extensions=dir;\nQuote=double\n"), std::string::npos);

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
    };
    for (const Case& c : cases) {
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
