// "Save Settings..." and "Load Settings...": the four inputs of a run, and
// whether runs keep a journal, in the section "Settings" of an INI file the
// user chooses.
#include <optional>
#include <string>
#include <utility>

#include "ini_file.h"
#include "integer_value.h"
#include "window_core.h"

namespace qarn::window {

namespace {

const TChar* const kSection = QARN_T("Settings");

}  // namespace

void WindowCore::SaveSettings1Click() {
  Guarded([this] { SaveSettings(); });
}

void WindowCore::LoadSettings1Click() {
  Guarded([this] { LoadSettings(); });
}

void WindowCore::SaveSettings() {
  if (!view_.IsEnabled(Control::btn1)) {
    Warn(QARN_T("Not all settings are defined !"));
    return;
  }
  const std::optional<Text> file = view_.AskFileName(FileDialogKind::Save);
  if (!file) return;
  const std::optional<Text> folder = view_.SelectedFolder();
  if (!folder) {
    Warn(QARN_T("Please select a folder to order"));
    return;
  }

  // Whatever the age box holds, an unticked age checkbox saves no age.
  const bool age = view_.Checked();
  const std::pair<const TChar*, Text> values[] = {
      {QARN_T("folder"), *folder},
      {QARN_T("mask"), view_.ControlText(Control::edt1)},
      {QARN_T("sortingby"), AsciiText(std::to_string(SelectedSortItem()))},
      {QARN_T("useage"), age ? QARN_T("1") : QARN_T("0")},
      {QARN_T("olderthan"), age ? view_.ControlText(Control::edt2) : Text(QARN_T("0"))},
      {QARN_T("journal"), keepJournal_ ? QARN_T("1") : QARN_T("0")},
  };
  // One write per key; the keys written before a failing one stay written.
  for (const auto& [key, value] : values) {
    const gui::IniWriteResult written = gui::WriteIniString(*file, kSection, key, value);
    if (!written.ok()) {
      ShowStandardError(written.message, written.reason);
      return;
    }
  }
}

void WindowCore::LoadSettings() {
  const std::optional<Text> file = view_.AskFileName(FileDialogKind::Open);
  if (!file) return;
  const auto read = [&file](const TChar* key, const TChar* missing) {
    return gui::ReadIniString(*file, kSection, key, missing);
  };

  // Files saved before the journal existed have no key for it: those runs
  // keep one, as every run does by default.
  keepJournal_ = read(QARN_T("journal"), QARN_T("1")) != QARN_T("0");
  view_.SetMenuChecked(Control::Keepajournal1, keepJournal_);

  // An empty folder (no key, no file) keeps the tree's selection.
  const Text folder = read(QARN_T("folder"), QARN_T(""));
  if (!folder.empty() && !view_.SelectFolder(folder)) {
    ShowStandardError(QARN_T("Invalid folder"), {});
    return;
  }

  const Text mask = read(QARN_T("mask"), QARN_T("*.*"));
  if (mask != view_.ControlText(Control::edt1)) {
    SetTextInFull(Control::edt1, mask);
    ApplyMaskRule();
  }

  const Text sortingBy = read(QARN_T("sortingby"), QARN_T("0"));
  const std::optional<int> item = gui::ParseIntegerValue(sortingBy);
  if (!item) {
    ShowStandardError(gui::InvalidIntegerMessage(sortingBy), {});
    return;
  }
  SelectSortItem(*item);

  if (read(QARN_T("useage"), QARN_T("")) == QARN_T("1")) {
    SetAgeChecked(true);
    SetTextInFull(Control::edt2, read(QARN_T("olderthan"), QARN_T("")));
    ApplyAgeBoxRule();
  } else {
    SetAgeChecked(false);
    SetTextInFull(Control::edt2, QARN_T("0"));
  }
}

}  // namespace qarn::window
