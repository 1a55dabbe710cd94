// The folder context-menu entry "Quarrin...": the store it lives in, and the
// window's "Context" menu logic on top of it (the caption, the add/remove
// toggle and the repair of a stale command at start).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "result.h"
#include "text.h"

namespace qarn::gui {

/// The entry as a store holds it.
struct StoredEntry {
  /// False when the store cannot be reached at all (Linux: the per-user data
  /// folder is unknown; the Windows registry always is). The entry then
  /// counts as absent, and nothing is read or written.
  bool reachable = true;
  bool present = false;
  /// The text of each part of a present entry, in the order of
  /// ContextMenuStore::PartsFor; nullopt for a part that is missing or cannot
  /// be opened.
  std::vector<std::optional<Text>> parts;
  /// Why the store cannot be reached, or why reading failed; empty otherwise.
  Text error;
};

/// Where the entry lives: the Windows registry, or the Linux file managers'
/// per-user files. An entry is made of parts, each holding a command that
/// starts the program on a folder (Windows: the one "command" value; Linux:
/// one file per file manager or format, and Quarrin's action in Thunar's
/// uca.xml).
class ContextMenuStore {
 public:
  virtual ~ContextMenuStore() = default;

  /// The parts of an entry that starts `program`, each in its format's safe
  /// form. Fails for a program path the format cannot hold.
  virtual Result PartsFor(const Text& program, std::vector<Text>& parts) const = 0;

  virtual StoredEntry Read() = 0;

  /// Stores one part, creating the entry around it when needed.
  virtual Result WritePart(std::size_t index, const Text& text) = 0;

  /// Deletes the entry with all its parts.
  virtual Result Remove() = 0;

  /// The information after a toggle, naming where the entry now is or is no
  /// longer: by default the Windows words, "Item add to Windows Explorer
  /// context menu" and "Item removed from Windows Explorer context menu".
  virtual Text AddedText() const;
  virtual Text RemovedText() const;
};

/// The platform's own store: the per-user registry classes on Windows
/// (HKEY_CURRENT_USER\Software\Classes), the files under $XDG_DATA_HOME on
/// Linux.
std::unique_ptr<ContextMenuStore> SystemContextMenuStore();

/// The caption of the "Context" menu's entry: what a click would do.
Text AddCaption();     // "Add to folder context menu"
Text RemoveCaption();  // "Remove from folder context menu"

/// What the window shows after CheckMenuStatus.
struct MenuStatus {
  Text caption;
  /// For the standard error box; empty when all went well.
  Text error;
};

/// The caption from the store and, while the entry is present, every part
/// whose text differs from the one for `program` in any character rewritten
/// (a missing part stays missing). Called at start and after every toggle.
MenuStatus CheckMenuStatus(ContextMenuStore& store, const Text& program);

/// What the window shows after a click on the "Context" menu's entry, in this
/// order: the information box, the new caption, the standard error box.
struct ToggleOutcome {
  /// The store's AddedText or RemovedText; empty when the toggle failed.
  Text information;
  /// nullopt leaves the caption as it was: a failed toggle changes nothing
  /// the user can see but the error.
  std::optional<Text> caption;
  /// For the standard error box; empty when all went well.
  Text error;
};

/// Removes the entry when it is present, else adds it for `program`; then,
/// when that worked, CheckMenuStatus. Parts written before a failing one stay.
ToggleOutcome ToggleEntry(ContextMenuStore& store, const Text& program);

/// A store in memory, for tests of the logic and of the window.
class MemoryContextMenuStore : public ContextMenuStore {
 public:
  /// An entry of `partCount` parts; part i for a program P is
  /// "<i>:\"P\" \"%L\"".
  explicit MemoryContextMenuStore(std::size_t partCount = 1);

  Result PartsFor(const Text& program, std::vector<Text>& parts) const override;
  StoredEntry Read() override;
  Result WritePart(std::size_t index, const Text& text) override;
  Result Remove() override;

  // The stored state, open to the tests.
  bool reachable = true;
  bool present = false;
  std::vector<std::optional<Text>> parts;
  /// Set to make Read report this error.
  Text readError;
  /// Set to make every write, or every removal, fail with this error.
  Text writeError;
  Text removeError;
  /// How many writes and removals were asked for, failed ones included.
  int writes = 0;
  int removals = 0;
};

}  // namespace qarn::gui
