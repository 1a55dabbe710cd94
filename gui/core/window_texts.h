// Texts the window builds from what its controls hold. A line break inside a
// message is a line feed followed by a carriage return, in that order.
#pragma once

#include <cstddef>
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
