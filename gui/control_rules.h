// The rules that tie the window's controls together, and the texts they
// make. Each rule runs on every change of its control.
#pragma once

#include <QString>
#include <QStringList>

#include "sort_type.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qarn::gui {

/// The sort type box's eight items, in window-code order.
QStringList SortTypeItems();

/// The item the sort type box's text selects: the index of the item that
/// reads exactly like it, or -1 when there is none (a typed text, or the
/// text shown at start).
int SelectedSortItem(const QComboBox& cbb1);

/// The selected item's sort type; None when no item is selected.
SortType SortTypeOf(const QComboBox& cbb1);

/// An emptied sort type box reads "Select a sort type"; a run can be started
/// exactly while one of the items is selected.
void ApplySortTypeRule(QComboBox& cbb1, QPushButton& btn1, QAction& Executeorder1);

/// The age box takes input only while the age checkbox is ticked, and falls
/// back to "0" when the checkbox is unticked.
void ApplyAgeCheckboxRule(const QCheckBox& chk1, QLineEdit& edt2);

/// The age box never stays empty.
void ApplyAgeBoxRule(QLineEdit& edt2);

/// How many characters can be typed into the mask box and the age box.
inline constexpr int kMaskTypedLength = 6;
inline constexpr int kAgeTypedLength = 4;

/// Puts `text` into a box in full, also when it is longer than what can be
/// typed into it; a box's limit only holds back typing.
void SetTextInFull(QLineEdit& box, const QString& text);

/// Called on every change of a box's text: typing never makes the text
/// longer than `typedLength`, nor longer than a text put in in full.
void KeepTypedLength(QLineEdit& box, int typedLength);

/// The run's confirmation question, written with a line feed and a carriage
/// return between its two lines.
QString OrderQuestion(const QString& mask, const QString& age, const QString& sortType,
                      const QString& folder);

}  // namespace qarn::gui
