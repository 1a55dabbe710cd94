// The rules that tie the window's controls together; each runs on every
// change of its control, and wherever the core changes that control itself.
#include <algorithm>

#include "window_core.h"
#include "window_texts.h"

namespace qarn::window {

namespace {

// How many characters can be typed into the mask box and the age box.
constexpr std::size_t kMaskTypedLength = 6;
constexpr std::size_t kAgeTypedLength = 4;

std::size_t TypedLimit(Control box) {
  return box == Control::edt1 ? kMaskTypedLength : kAgeTypedLength;
}

}  // namespace

void WindowCore::cbb1Change() {
  Guarded([this] { ApplySortTypeRule(); });
}

void WindowCore::chk1Click() {
  Guarded([this] { ApplyAgeCheckboxRule(); });
}

void WindowCore::edt1Change() {
  Guarded([this] { ApplyMaskRule(); });
}

void WindowCore::edt2Change() {
  Guarded([this] { ApplyAgeBoxRule(); });
}

void WindowCore::ApplySortTypeRule() {
  // Not the text shown at start ("Select a sorting type"), as it always was.
  if (view_.ControlText(Control::cbb1).empty()) {
    view_.SetControlText(Control::cbb1, QARN_T("Select a sort type"));
  }
  EnableRun(SelectedSortItem() >= 0);
}

void WindowCore::ApplyAgeCheckboxRule() {
  const bool ticked = view_.Checked();
  view_.SetEnabled(Control::edt2, ticked);
  if (!ticked) SetTextInFull(Control::edt2, QARN_T("0"));
}

void WindowCore::ApplyAgeBoxRule() {
  // The age box never stays empty.
  if (view_.ControlText(Control::edt2).empty()) {
    SetTextInFull(Control::edt2, QARN_T("0"));
  } else {
    KeepTypedLength(Control::edt2);
  }
}

void WindowCore::ApplyMaskRule() {
  KeepTypedLength(Control::edt1);
  view_.SetListFilter(view_.ControlText(Control::edt1));
}

void WindowCore::EnableRun(bool enabled) {
  // An item of the namespace without a path (This PC) has no folder to
  // order or preview: nothing that would run there is offered.
  const std::optional<Text> folder = view_.SelectedFolder();
  const bool orderable = !folder || !folder->empty();
  view_.SetEnabled(Control::btn1, enabled && orderable);
  view_.SetEnabled(Control::Executeorder1, enabled && orderable);
  view_.SetEnabled(Control::Previeworder1, orderable);
}

void WindowCore::SetAgeChecked(bool ticked) {
  // The rule follows a change of the tick only, as a click would bring it.
  if (view_.Checked() == ticked) return;
  view_.SetChecked(ticked);
  ApplyAgeCheckboxRule();
}

int WindowCore::SelectedSortItem() const {
  // A typed text that reads exactly like an item selects that item.
  return SortItemOf(view_.ControlText(Control::cbb1));
}

void WindowCore::SelectSortItem(int item) {
  // As loading does: without the sort type rule, so that a number out of
  // range leaves the box empty rather than reading "Select a sort type".
  const bool inRange = item >= 0 && item < static_cast<int>(SortItems().size());
  view_.SelectSortItem(inRange ? item : -1);
  EnableRun(inRange);
}

void WindowCore::SetTextInFull(Control box, const Text& text) {
  // A box's limit only holds back typing: a longer text from a settings
  // file is kept whole. The limit makes room for the new text before it
  // comes, and never falls below the text the box holds.
  const std::size_t limit = std::max(TypedLimit(box), TypedLength(text));
  view_.SetTypedLength(box, std::max(limit, TypedLength(view_.ControlText(box))));
  view_.SetControlText(box, text);
  view_.SetTypedLength(box, limit);
}

void WindowCore::KeepTypedLength(Control box) {
  // Typing never makes the text longer than the limit, nor longer than a
  // text put in in full; once typing shortens such a text, the limit comes
  // back down with it.
  view_.SetTypedLength(box, std::max(TypedLimit(box), TypedLength(view_.ControlText(box))));
}

}  // namespace qarn::window
