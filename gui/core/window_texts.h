// Texts the window builds from what its controls hold. A line break inside a
// message is a line feed followed by a carriage return, in that order.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "order.h"
#include "text.h"

namespace qarn::window {

/// The sort type box's items, in window-code order (item 0 is code 1).
const std::vector<Text>& SortItems();

/// The item that reads exactly like `text` (letter case counts), or -1.
int SortItemOf(const Text& text);

/// The text of the standard error box: the message, with a "." added when
/// the code of its last character is above that of ".".
Text StandardErrorText(const Text& message);

/// The run's confirmation question.
Text OrderQuestion(const Text& mask, const Text& age, const Text& sortType, const Text& folder);

/// The warning after a run in which `count` files did not move.
Text NotMovedText(int count);
/// An undo's warning: the files that did not go back, and the lines of the
/// journal that could not be read.
Text NotTakenBackText(int notMoved, int notRead);

/// The warning when the folder to order holds the program itself.
Text ProgramFolderText();
/// The refusal, and the status, when the folder chosen went away or took
/// another name that the tree could not follow.
Text ChosenFolderGoneText();

/// The status while the tree's selected item is no folder of the file
/// system (This PC), where Order and Preview are not offered.
Text NoFolderPathText();

/// A box's text as a view shows it: each line break as one line feed, and
/// every other control character (a line feed, carriage return or tab that a
/// folder's name holds) as its C escape ("\n", "\t", "\x1b"), so that a
/// name stays on its line and shows what it holds.
Text ShownBoxText(const Text& text);
/// A box's details as a view shows them: its lines, which a line break or a
/// lone line feed ends, with one line feed between them, and every other
/// control character as its escape.
Text ShownBoxDetails(const Text& details);

/// How much of a name a rename box selects when it opens: a file's name
/// before its extension (the last dot, unless that dot is the name's first
/// character, as in ".profile"), a folder's whole name. In code units of
/// `name`, whatever its character type.
template <typename Char>
std::size_t RenameSelectionLength(std::basic_string_view<Char> name, bool folder) {
  if (folder) return name.size();
  const std::size_t dot = name.rfind(Char('.'));
  return dot == std::basic_string_view<Char>::npos || dot == 0 ? name.size() : dot;
}

/// The Order button's caption, and its caption while a run lasts.
inline constexpr const TChar* kOrderCaption = QARN_T("Order >>");
inline constexpr const TChar* kCancelCaption = QARN_T("Cancel");

/// What ended: a run, a preview, an undo.
enum class RunKind { Order, Preview, Undo };

/// The status bar's line once a run has ended: "Finished ! 35 moved, 1 not
/// moved, 2 already in place, 4 too recent" ("Cancelled: ..." when it was
/// stopped; "Preview: 35 would move, ..." for a preview; "... moved back"
/// for an undo). The count of files moved always shows, the others only
/// when not 0.
Text RunEndText(RunKind kind, const RunSummary& summary);

/// The standard error box's text for an error: the message, and its detail
/// in parentheses as the console writes it, with StandardErrorText's rule.
Text ErrorText(const Text& message, const Text& detail);

/// A text on one line, as the status bar shows it: each line break a blank.
Text OneLine(const Text& text);

/// The About box; `edition` is a line of its own when not empty.
Text AboutText(const Text& edition);

/// How long a text is as the toolkits count a box's length: in UTF-16 code
/// units.
std::size_t TypedLength(const Text& text);

}  // namespace qarn::window
