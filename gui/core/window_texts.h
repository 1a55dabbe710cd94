// Texts the window builds from what its controls hold. A line break inside a
// message is a line feed followed by a carriage return, in that order.
#pragma once

#include <cstddef>
#include <vector>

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

/// The About box; `edition` is a line of its own when not empty.
Text AboutText(const Text& edition);

/// How long a text is as the toolkits count a box's length: in UTF-16 code
/// units.
std::size_t TypedLength(const Text& text);

}  // namespace qarn::window
