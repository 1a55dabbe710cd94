/*
 * Fills the sort type box and keeps the window's controls consistent with each other. The box's
 * text is the only source of the selection: it is matched against the items, and the index found
 * plus one is the sort type's code, so the item order and that conversion must change together.
 * The rules write to the very controls whose changes run them, and settle because a second pass
 * finds nothing left to correct.
 */
#include "control_rules.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace qarn::gui {

QStringList SortTypeItems() {
  QStringList items;
  // Code 1 lands at index 0 and code 8 at index 7, the offset that SortTypeOf undoes.
  for (int code = 1; code <= 8; ++code) {
    const std::string_view item = Info(static_cast<SortType>(code)).windowItem;
    items.append(QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size())));
  }
  return items;
}

// Goes by the text and not by currentIndex, which in an editable box can still name an item after
// other text was typed.
int SelectedSortItem(const QComboBox& cbb1) {
  return cbb1.findText(cbb1.currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// With no match the index is -1, which gives code 0, None.
SortType SortTypeOf(const QComboBox& cbb1) {
  return static_cast<SortType>(SelectedSortItem(cbb1) + 1);
}

void ApplySortTypeRule(QComboBox& cbb1, QPushButton& btn1, QAction& Executeorder1) {
  // Not the text shown at start ("Select a sorting type"), as it always was.
  if (cbb1.currentText().isEmpty()) cbb1.setEditText(QStringLiteral("Select a sort type"));
  // Read after the text may have been replaced, so both controls follow what the box now shows.
  const bool selected = SelectedSortItem(cbb1) >= 0;
  btn1.setEnabled(selected);
  Executeorder1.setEnabled(selected);
}

void ApplyAgeCheckboxRule(const QCheckBox& chk1, QLineEdit& edt2) {
  edt2.setEnabled(chk1.isChecked());
  if (!chk1.isChecked()) edt2.setText(QStringLiteral("0"));
}

void ApplyAgeBoxRule(QLineEdit& edt2) {
  if (edt2.text().isEmpty()) edt2.setText(QStringLiteral("0"));
}

void SetTextInFull(QLineEdit& box, const QString& text) {
  // QLineEdit cuts a text to its limit, which would lose the end of a longer
  // value from a settings file.
  box.setMaxLength(std::max(box.maxLength(), static_cast<int>(text.size())));
  // Has to follow the raised limit, or the text would be cut.
  box.setText(text);
}

// The limit shrinks with the text: with typedLength 6, a text of 10 characters gives 10, cutting
// it down to 8 gives 8, and from 6 downwards it stays 6.
void KeepTypedLength(QLineEdit& box, int typedLength) {
  box.setMaxLength(std::max(typedLength, static_cast<int>(box.text().size())));
}

QString OrderQuestion(const QString& mask, const QString& age, const QString& sortType,
                      const QString& folder) {
  return QStringLiteral("Continue Moving files: ") + mask + QStringLiteral(" older then ") + age +
         QStringLiteral(" days ") + QStringLiteral("\n\r") + sortType +
         QStringLiteral(" into subfolders in: ") + folder + QStringLiteral(" ?");
}

}  // namespace qarn::gui
