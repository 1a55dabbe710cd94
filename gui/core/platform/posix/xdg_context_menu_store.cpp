/*
 * Keeps the context menu entry as three files under one data home, which the constructor receives.
 * PartsFor makes the texts, WritePart stores one by its index, Read loads them back and Remove
 * deletes them. The index is shared throughout: the order of Part, of the paths in FileOf and of
 * the texts from PartsFor must agree. Dolphin's file decides whether the entry exists at all,
 * whatever the state of the other two.
 */
#include "xdg_context_menu_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "linux_entry_files.h"
#include "native.h"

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

XdgContextMenuStore::XdgContextMenuStore(std::string dataHome) : dataHome_(std::move(dataHome)) {}

std::string XdgContextMenuStore::DataHomeFromEnvironment() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is ignored, as the XDG rules ask, and HOME is tried instead.
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
  return {};
}

std::string XdgContextMenuStore::FileOf(Part part) const {
  static constexpr const char* kFiles[] = {"/kio/servicemenus/quarrin.desktop",
                                           "/nautilus/scripts/Quarrin...",
                                           "/nemo/actions/quarrin.nemo_action"};
  return dataHome_ + kFiles[part];
}

Result XdgContextMenuStore::PartsFor(const Text& program, std::vector<Text>& parts) const {
  parts.clear();
  if (Result fits = CheckEntryProgram(program); !fits.ok()) return fits;
  parts = {DolphinServiceMenu(program), NautilusScript(program), NemoAction(program)};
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
    // A missing file or folder simply means no entry; another error is reported, but the entry
    // still counts as absent.
    if (errno != ENOENT && errno != ENOTDIR)
      entry.error = Describe("stat", FileOf(kDolphin), errno);
    return entry;
  }
  entry.present = true;
  for (std::size_t part = 0; part < kPartCount; ++part) {
    const FileBytes file = ReadFileBytes(FileOf(static_cast<Part>(part)));
    if (file.state == FileState::Failed && entry.error.empty()) entry.error = file.error;
    // A part that cannot be read keeps its place as nullopt, so that positions in parts still
    // match Part.
    entry.parts.push_back(file.state == FileState::Read ? std::optional<Text>(file.bytes)
                                                        : std::nullopt);
  }
  return entry;
}

Result XdgContextMenuStore::WritePart(std::size_t index, const Text& text) {
  if (dataHome_.empty() || index >= kPartCount) return Result::Failure("no such part");
  const std::string file = FileOf(static_cast<Part>(index));
  if (Result made = MakeFolders(file); !made.ok()) return made;
  // Dolphin refuses a user's service menu that is not executable; the
  // Nautilus script is run as a program.
  return ReplaceFileBytes(file, text, index != kNemo);
}

Result XdgContextMenuStore::Remove() {
  // Dolphin's file goes last: it marks the entry as present, so a removal
  // that stops half-way can be tried again.
  for (Part part : {kNautilus, kNemo, kDolphin}) {
    const std::string file = FileOf(part);
    // A file already gone is no failure, so a second attempt gets past the parts removed by the
    // first.
    if (unlink(file.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
      return Result::Failure(Describe("unlink", file, errno));
    }
  }
  return Result::Success();
}

// The environment is read once, here; later changes to it do not move the store.
std::unique_ptr<ContextMenuStore> SystemContextMenuStore() {
  return std::make_unique<XdgContextMenuStore>(XdgContextMenuStore::DataHomeFromEnvironment());
}

Text XdgContextMenuStore::AddedText() const {
  return AsciiText("Item added to the folder context menu of Dolphin, Nautilus and Nemo");
}

Text XdgContextMenuStore::RemovedText() const {
  return AsciiText("Item removed from the folder context menu of Dolphin, Nautilus and Nemo");
}

}  // namespace qarn::gui
