/*
 * Adds, removes and repairs the folder menu entry through a ContextMenuStore, and holds the store
 * kept in memory. A toggle reads the entry, changes it and then has CheckMenuStatus read it again,
 * so the new caption shows what the store holds and not what was asked for. Errors travel as text,
 * and an empty text means success.
 */
#include "context_menu.h"

namespace qarn::gui {

Text AddCaption() { return AsciiText("Add to folder context menu"); }
Text RemoveCaption() { return AsciiText("Remove from folder context menu"); }

// "Item add to" is kept as the program has always said it (see
// window_texts.cpp); do not correct it.
Text ContextMenuStore::AddedText() const {
  return AsciiText("Item add to Windows Explorer context menu");
}

Text ContextMenuStore::RemovedText() const {
  return AsciiText("Item removed from Windows Explorer context menu");
}

MenuStatus CheckMenuStatus(ContextMenuStore& store, const Text& program) {
  const StoredEntry entry = store.Read();
  // The store's error is dropped here, so the check at start stays silent; ToggleEntry does report
  // it.
  if (!entry.reachable) return {AddCaption(), {}};
  MenuStatus status{entry.present ? RemoveCaption() : AddCaption(), entry.error};
  // After a read error nothing is compared or written, but the caption still follows
  // entry.present.
  if (!entry.present || !entry.error.empty()) return status;

  std::vector<Text> expected;
  if (const Result made = store.PartsFor(program, expected); !made.ok()) {
    status.error = made.error;
    return status;
  }
  // Bounded by both lists, as a store may return fewer parts than PartsFor makes.
  for (std::size_t i = 0; i < expected.size() && i < entry.parts.size(); ++i) {
    if (!entry.parts[i] || *entry.parts[i] == expected[i]) continue;
    // The first failed write ends the repair; parts already rewritten stay so, and the caption is
    // kept.
    if (const Result written = store.WritePart(i, expected[i]); !written.ok()) {
      status.error = written.error;
      break;
    }
  }
  return status;
}

ToggleOutcome ToggleEntry(ContextMenuStore& store, const Text& program) {
  const StoredEntry entry = store.Read();
  if (!entry.reachable || !entry.error.empty()) return {{}, std::nullopt, entry.error};

  ToggleOutcome outcome;
  if (entry.present) {
    if (const Result removed = store.Remove(); !removed.ok())
      return {{}, std::nullopt, removed.error};
    outcome.information = store.RemovedText();
  } else {
    std::vector<Text> parts;
    // All parts are made before the first write, so a path the format cannot hold leaves the store
    // untouched.
    if (const Result made = store.PartsFor(program, parts); !made.ok()) {
      return {{}, std::nullopt, made.error};
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (const Result written = store.WritePart(i, parts[i]); !written.ok()) {
        return {{}, std::nullopt, written.error};
      }
    }
    outcome.information = store.AddedText();
  }
  // An error from this check is returned next to the information, since the toggle itself has
  // worked.
  const MenuStatus status = CheckMenuStatus(store, program);
  outcome.caption = status.caption;
  outcome.error = status.error;
  return outcome;
}

// Every part starts as nullopt, and the size of this list decides how many parts PartsFor makes.
MemoryContextMenuStore::MemoryContextMenuStore(std::size_t partCount) : parts(partCount) {}

Result MemoryContextMenuStore::PartsFor(const Text& program, std::vector<Text>& out) const {
  out.clear();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The index in front keeps the parts distinct: part 1 for /x is 1:"/x" "%L".
    out.push_back(AsciiText(std::to_string(i)) + AsciiText(":\"") + program +
                  AsciiText("\" \"%L\""));
  }
  return Result::Success();
}

StoredEntry MemoryContextMenuStore::Read() {
  StoredEntry entry;
  entry.reachable = reachable;
  if (!reachable) {
    entry.error = AsciiText("the store cannot be reached");
    return entry;
  }
  entry.present = present;
  if (present) entry.parts = parts;
  entry.error = readError;
  return entry;
}

Result MemoryContextMenuStore::WritePart(std::size_t index, const Text& text) {
  // Counted before the failure check, so refused writes show up in the count.
  ++writes;
  if (!writeError.empty()) return Result::Failure(writeError);
  present = true;
  parts.at(index) = text;
  return Result::Success();
}

Result MemoryContextMenuStore::Remove() {
  ++removals;
  if (!removeError.empty()) return Result::Failure(removeError);
  present = false;
  // Clears the texts but keeps the list's size, so the entry can be added again with as many
  // parts.
  for (auto& part : parts) part.reset();
  return Result::Success();
}

}  // namespace qarn::gui
