#include "xdg_context_menu_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "linux_entry_files.h"
#include "native.h"
#include "thunar_actions.h"

namespace qarn::gui {
namespace {

std::string Describe(const char* operation, const std::string& path, int error) {
  return std::string(operation) + "(" + path + "): " + std::strerror(error);
}

// Creates the folders of `path` that are missing. New ones are private to
// the user, as the XDG Base Directory rules ask of the data home.
Result MakeFolders(const std::string& path) {
  // Stops before the last part, which is the file: "/d/nemo/actions/x" makes /d, /d/nemo and
  // /d/nemo/actions. Searching from 1 skips the root.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return Result::Failure(Describe("mkdir", folder, errno));
    }
  }
  return Result::Success();
}

}  // namespace

XdgContextMenuStore::XdgContextMenuStore(std::string dataHome, std::string configHome,
                                         std::vector<std::string> configDirs)
    : dataHome_(std::move(dataHome)),
      configHome_(std::move(configHome)),
      configDirs_(std::move(configDirs)) {}

std::string XdgContextMenuStore::DataHomeFromEnvironment() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is ignored, as the XDG rules ask, and HOME is tried instead.
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
  return {};
}

std::string XdgContextMenuStore::ConfigHomeFromEnvironment() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
  return {};
}

std::vector<std::string> XdgContextMenuStore::ConfigDirsFromEnvironment() {
  std::vector<std::string> dirs;
  const char* xdg = std::getenv("XDG_CONFIG_DIRS");
  const std::string list = xdg != nullptr ? xdg : "";
  for (std::size_t start = 0, end; start <= list.size(); start = end + 1) {
    end = std::min(list.find(':', start), list.size());
    if (end > start && list[start] == '/') dirs.push_back(list.substr(start, end - start));
  }
  if (dirs.empty()) dirs.emplace_back("/etc/xdg");
  return dirs;
}

std::string XdgContextMenuStore::FileOf(Part part) const {
  static constexpr const char* kFiles[] = {
      "/Thunar/uca.xml",
      "/kio/servicemenus/quarrin.desktop",
      "/nautilus/scripts/Quarrin...",
      "/nemo/actions/quarrin.nemo_action",
      "/file-manager/actions/quarrin.desktop",
  };
  return (part == kThunar ? configHome_ : dataHome_) + kFiles[part];
}

Result XdgContextMenuStore::PartsFor(const Text& program, std::vector<Text>& parts) const {
  parts.clear();
  if (Result fits = CheckEntryProgram(program); !fits.ok()) return fits;
  parts = {ThunarAction(program), DolphinServiceMenu(program), NautilusScript(program),
           NemoAction(program), FileManagerAction(program)};
  return Result::Success();
}

StoredEntry XdgContextMenuStore::Read() {
  StoredEntry entry;
  if (dataHome_.empty()) {
    entry.reachable = false;
    entry.error = "neither XDG_DATA_HOME nor HOME names a folder for the context-menu entry";
    return entry;
  }
  struct stat st;
  if (stat(FileOf(kDolphin).c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR)
      entry.error = Describe("stat", FileOf(kDolphin), errno);
    return entry;
  }
  entry.present = true;
  for (std::size_t part = 0; part < kPartCount; ++part) {
    if (part == kThunar && configHome_.empty()) {
      entry.parts.emplace_back(std::nullopt);
      continue;
    }
    const FileBytes file = ReadFileBytes(FileOf(static_cast<Part>(part)));
    if (file.state == FileState::Failed && entry.error.empty()) entry.error = file.error;
    std::optional<Text> text;
    if (file.state == FileState::Read) text = file.bytes;
    // A uca.xml that is not XML is the user's to mend; at a start it is left
    // alone without a word, and adding the entry says why it cannot.
    if (part == kThunar && text && !FindThunarAction(file.bytes, text).ok()) text.reset();
    entry.parts.push_back(std::move(text));
  }
  return entry;
}

Result XdgContextMenuStore::WritePart(std::size_t index, const Text& text) {
  if (dataHome_.empty() || index >= kPartCount) return Result::Failure("no such part");
  if (index == kThunar) return WriteThunarAction(text);
  const std::string file = FileOf(static_cast<Part>(index));
  if (Result made = MakeFolders(file); !made.ok()) return made;
  // Dolphin refuses a user's service menu that is not executable; the
  // Nautilus script is run as a program.
  return ReplaceFileBytes(file, text, index == kDolphin || index == kNautilus);
}

std::string XdgContextMenuStore::SystemThunarActions() const {
  for (const std::string& dir : configDirs_) {
    const FileBytes file = ReadFileBytes(dir + "/Thunar/uca.xml");
    if (file.state != FileState::Read) continue;
    std::optional<std::string> ours;
    return FindThunarAction(file.bytes, ours).ok() ? file.bytes : std::string();
  }
  return {};
}

Result XdgContextMenuStore::WriteThunarAction(const std::string& action) {
  if (configHome_.empty()) {
    return Result::Failure("neither XDG_CONFIG_HOME nor HOME names a folder for Thunar's actions");
  }
  const std::string file = FileOf(kThunar);
  const FileBytes user = ReadFileBytes(file);
  if (user.state == FileState::Failed) return Result::Failure(user.error);
  // Without a uca.xml of the user's, Thunar shows the system's actions; the
  // user's new file keeps them. An empty file holds nothing to keep either.
  std::string base = user.bytes;
  if (base.find_first_not_of(" \t\r\n") == std::string::npos) base = SystemThunarActions();
  std::string merged;
  if (base.empty()) {
    merged = NewThunarActionsFile(action);
  } else if (Result fits = WithThunarAction(base, action, merged); !fits.ok()) {
    return Result::Failure("parse(" + file + "): " + fits.error +
                           "; Thunar's actions are left as they are");
  }
  if (Result made = MakeFolders(file); !made.ok()) return made;
  return ReplaceFileBytes(file, merged);
}

Result XdgContextMenuStore::RemoveThunarAction() {
  if (configHome_.empty()) return Result::Success();
  const std::string file = FileOf(kThunar);
  const FileBytes user = ReadFileBytes(file);
  if (user.state == FileState::Missing) return Result::Success();
  if (user.state == FileState::Failed) return Result::Failure(user.error);
  std::string rest;
  if (Result parsed = WithoutThunarAction(user.bytes, rest); !parsed.ok()) {
    return Result::Failure("parse(" + file + "): " + parsed.error +
                           "; Quarrin's action in it is left as it is");
  }
  if (rest == user.bytes) return Result::Success();
  // A file that holds no more than what the entry's adding started from
  // goes, which gives the user back the system's actions as they are. A link
  // (a dotfile kept elsewhere) stays and is written through.
  const std::string system = SystemThunarActions();
  struct stat st;
  if (rest == (system.empty() ? NewThunarActionsFile({}) : system) &&
      lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (unlink(file.c_str()) != 0 && errno != ENOENT) {
      return Result::Failure(Describe("unlink", file, errno));
    }
    return Result::Success();
  }
  return ReplaceFileBytes(file, rest);
}

Result XdgContextMenuStore::Remove() {
  // Thunar's action goes first, as the one a file of the user's can refuse;
  // Dolphin's file goes last: it marks the entry as present, so a removal
  // that stops half-way can be tried again.
  if (Result removed = RemoveThunarAction(); !removed.ok()) return removed;
  for (Part part : {kNautilus, kNemo, kFileManagerActions, kDolphin}) {
    const std::string file = FileOf(part);
    if (unlink(file.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
      return Result::Failure(Describe("unlink", file, errno));
    }
  }
  return Result::Success();
}

std::unique_ptr<ContextMenuStore> SystemContextMenuStore() {
  return std::make_unique<XdgContextMenuStore>(XdgContextMenuStore::DataHomeFromEnvironment(),
                                               XdgContextMenuStore::ConfigHomeFromEnvironment(),
                                               XdgContextMenuStore::ConfigDirsFromEnvironment());
}

Text XdgContextMenuStore::AddedText() const {
  return AsciiText(
      "Item added to the folder context menu of Dolphin, Nautilus, Nemo, Thunar, "
      "Caja, PCManFM and PCManFM-Qt");
}

Text XdgContextMenuStore::RemovedText() const {
  return AsciiText(
      "Item removed from the folder context menu of Dolphin, Nautilus, Nemo, Thunar, "
      "Caja, PCManFM and PCManFM-Qt");
}

}  // namespace qarn::gui
