// A window without a toolkit for the tests of the window's core: it keeps
// what the core shows, answers boxes and dialogs from queues, and lets a test
// act as the user (typing, ticking, choosing) by changing a control and
// raising the handler a real window would raise.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "window_core.h"
#include "window_texts.h"
#include "window_view.h"

namespace qarn::window::testing {

class FakeWindowView final : public WindowView {
 public:
  struct ControlState {
    Text text;
    bool enabled = true;
    std::size_t typedLength = 32767;  // a toolkit's own limit until the core sets one
  };

  struct Box {
    BoxKind kind;
    bool standard;  // the standard error box
    Text text;
    Text details;
  };

  /// The controls as a window starts with them.
  FakeWindowView() {
    controls[Control::btn1] = {QARN_T("Order >>")};
    controls[Control::Executeorder1] = {QARN_T("Execute order"), false};
    controls[Control::edt1] = {QARN_T("*.*")};
    controls[Control::cbb1] = {QARN_T("Select a sorting type")};
    controls[Control::chk1] = {QARN_T("Apply to files older than (days):")};
    controls[Control::edt2] = {QARN_T("0"), false};
    controls[Control::Addtofoldercontextmenu1] = {QARN_T("Add to folder context menu")};
    controls[Control::Previeworder1] = {QARN_T("Preview order...")};
    controls[Control::Undolastorder1] = {QARN_T("Undo last order")};
    controls[Control::Keepajournal1] = {QARN_T("Keep a journal for undo")};
  }

  /// The core whose handlers the user's actions raise.
  WindowCore* core = nullptr;

  // ---- The user's actions ----

  /// Types `text` at the end of a box's text, one character (code unit) at a
  /// time, each as far as the box's typed length lets it.
  void Type(Control box, const Text& text) {
    for (const TChar c : text) {
      if (TypedLength(controls[box].text) >= controls[box].typedLength) break;
      controls[box].text += c;
      RaiseChange(box);
    }
  }
  /// Replaces a box's whole text as selecting it all and typing over does
  /// (the first character replaces the selection); an empty `text` deletes
  /// it all.
  void Replace(Control box, const Text& text) {
    controls[box].text.clear();
    if (text.empty()) RaiseChange(box);
    Type(box, text);
  }
  /// Sets a text past the box's limit, as pasting into a combo box's list
  /// does; raises the change handler.
  void SetTyped(Control box, const Text& text) {
    controls[box].text = text;
    RaiseChange(box);
  }
  void Tick(bool ticked) {
    if (checked == ticked) return;
    checked = ticked;
    core->chk1Click();
  }
  /// Chooses an item of the sort type box from its list.
  void Choose(int item) {
    SelectSortItem(item);
    core->cbb1Change();
  }
  /// Selects a folder in the tree, as a click does.
  void Click(const Text& folder) {
    selectedFolder = folder;
    core->tv1FolderSelected(folder);
  }
  /// The selected folder went away and the tree selects nothing, as a view
  /// does that notices it.
  void LoseSelection() {
    selectedFolder.reset();
    core->tv1FolderGone();
  }

  // ---- What the core sees and sets ----

  Text ControlText(Control control) const override { return controls.at(control).text; }
  void SetControlText(Control control, const Text& text) override { controls[control].text = text; }
  void SetTypedLength(Control control, std::size_t length) override {
    // The core keeps the limit at or above the text's length; Qt would cut
    // the text otherwise, and so does the fake.
    Text& text = controls[control].text;
    if (TypedLength(text) > length) ++limitsBelowText;
    while (TypedLength(text) > length) text.pop_back();
    controls[control].typedLength = length;
  }
  bool IsEnabled(Control control) const override { return controls.at(control).enabled; }
  void SetEnabled(Control control, bool enabled) override { controls[control].enabled = enabled; }
  bool Checked() const override { return checked; }
  void SetChecked(bool ticked) override { checked = ticked; }
  int SortItem() const override { return SortItemOf(controls.at(Control::cbb1).text); }
  void SelectSortItem(int item) override {
    controls[Control::cbb1].text =
        item >= 0 ? SortItems().at(static_cast<std::size_t>(item)) : Text();
  }

  void SetMenuChecked(Control control, bool ticked) override { menuChecks[control] = ticked; }

  std::optional<Text> SelectedFolder() const override { return selectedFolder; }
  bool SelectFolder(const Text& path) override {
    asked.push_back(path);
    if (folders.count(path) == 0) return false;
    Click(path);
    return true;
  }
  void SelectInList(const Text& name) override { listSelections.push_back(name); }
  void SetListFilter(const Text& mask) override { listFilters.push_back(mask); }
  void RefreshViews() override { ++refreshes; }

  Answer ShowMessage(BoxKind kind, const Text& text, const Text& details) override {
    boxes.push_back({kind, false, text, details});
    if (kind != BoxKind::Confirmation) return Answer::Ok;
    if (whileAsked) whileAsked();
    if (answers.empty()) return Answer::No;  // closing the box
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ShowStandardError(const Text& text, const Text& details) override {
    boxes.push_back({BoxKind::Error, true, text, details});
  }
  std::optional<Text> AskFileName(FileDialogKind kind) override {
    dialogs.push_back(kind);
    if (files.empty()) return std::nullopt;  // cancelled
    std::optional<Text> chosen = files.front();
    files.pop_front();
    return chosen;
  }

  void ShowPreview(const PreviewRows& shown) override { previews.push_back(shown); }

  void SetStatus(const Text& text) override { statuses.push_back(text); }
  void ShowProgress(std::size_t handled, std::size_t total) override {
    progressShown = true;
    progress.emplace_back(handled, total);
  }
  void HideProgress() override { progressShown = false; }
  void SetBusy(bool isBusy) override { busy.push_back(isBusy); }
  void KeepPainted() override {
    ++paints;
    if (duringRun) duringRun();
  }
  void Close() override { closed = true; }

  std::optional<WindowPlacement> Placement() const override { return placement; }
  std::vector<ScreenRect> WorkAreas() const override { return workAreas; }
  void SetPlacement(const WindowPlacement& placed) override {
    placement = placed;
    placements.push_back(placed);
  }
  std::vector<int> ColumnWidths() const override { return columnWidths; }
  void SetColumnWidths(const std::vector<int>& widths) override { columnWidths = widths; }

  /// The texts of the boxes shown, in order.
  std::vector<Text> BoxTexts() const {
    std::vector<Text> texts;
    for (const Box& box : boxes) texts.push_back(box.text);
    return texts;
  }
  Text Status() const { return statuses.empty() ? Text() : statuses.back(); }

  std::map<Control, ControlState> controls;
  bool checked = false;
  std::optional<Text> selectedFolder;
  std::set<Text> folders;            // the folders the tree can find
  std::vector<Text> asked;           // every path SelectFolder was given
  std::vector<Text> listSelections;  // every entry SelectInList was given
  std::vector<Text> listFilters;
  int refreshes = 0;
  std::vector<Box> boxes;
  std::deque<Answer> answers;  // for confirmations; No once they run out
  std::vector<FileDialogKind> dialogs;
  std::map<Control, bool> menuChecks;
  std::vector<PreviewRows> previews;
  std::deque<std::optional<Text>> files;  // for dialogs; cancelled once they run out
  std::vector<Text> statuses;
  std::vector<std::pair<std::size_t, std::size_t>> progress;
  bool progressShown = false;
  std::vector<bool> busy;
  int paints = 0;
  std::function<void()> duringRun;   // called at every repaint of a run
  std::function<void()> whileAsked;  // called while a question waits for its answer
  bool closed = false;
  std::optional<WindowPlacement> placement;  // where the window is now
  std::vector<WindowPlacement> placements;   // every place the core set
  std::vector<ScreenRect> workAreas = {{0, 0, 1920, 1040}};
  std::vector<int> columnWidths = {200, 70, 120, 125};
  int limitsBelowText = 0;  // typed lengths set below the text a box held

 private:
  void RaiseChange(Control box) {
    switch (box) {
      case Control::edt1:
        core->edt1Change();
        break;
      case Control::edt2:
        core->edt2Change();
        break;
      case Control::cbb1:
        core->cbb1Change();
        break;
      default:
        break;
    }
  }
};

}  // namespace qarn::window::testing
