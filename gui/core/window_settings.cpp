// "Save Settings..." and "Load Settings...": the four inputs of a run, and
// whether runs keep a journal, in the section "Settings" of an INI file the
// user chooses. Loading applies a file whole or not at all.
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "ini_document.h"
#include "ini_file.h"
#include "integer_value.h"
#include "native.h"
#include "window_core.h"

namespace qarn::window {

namespace {

const TChar* const kSection = QARN_T("Settings");
const TChar* const kKeys[] = {QARN_T("folder"), QARN_T("mask"),      QARN_T("sortingby"),
                              QARN_T("useage"), QARN_T("olderthan"), QARN_T("journal")};

/// What a settings file says, every value checked but the folder's.
struct LoadedSettings {
  Text folder;  // empty: the tree's selection stays
  Text mask;
  int sortItem = 0;
  bool useAge = false;
  Text age;
  bool journal = true;
};

/// The settings, or why the file is refused.
struct SettingsRead {
  std::optional<LoadedSettings> settings;
  Text message;
  Text details;
};

SettingsRead Refused(Text message, Text details) {
  return {std::nullopt, std::move(message), std::move(details)};
}

// The whole file is read and checked before anything is applied, so that a
// file that is refused changes nothing.
SettingsRead ReadSettings(const Text& file) {
  const gui::FileBytes content = gui::ReadFileBytes(file);
  const Text noSettings = QARN_T("No settings in ") + file;
  if (content.state != gui::FileState::Read) {
    return Refused(QARN_T("Unable to read ") + file, content.error);
  }
  const gui::IniDocument document = gui::IniDocument::FromBytes(content.bytes);
  if (!document.IsText()) return Refused(noSettings, QARN_T("The file is not text."));

  std::map<Text, Text> found;
  for (const TChar* key : kKeys) {
    const std::optional<std::u32string> value =
        document.Get(gui::TextToChars(kSection), gui::TextToChars(key));
    if (value) found[key] = gui::CharsToText(*value);
  }
  if (found.empty()) {
    return Refused(noSettings,
                   QARN_T("The file has no section [Settings] with any of the keys folder, "
                          "mask, sortingby, useage, olderthan and journal."));
  }
  const auto value = [&found](const TChar* key, const TChar* missing) {
    const auto it = found.find(key);
    return it != found.end() ? it->second : Text(missing);
  };

  LoadedSettings settings;
  const Text sortingBy = value(QARN_T("sortingby"), QARN_T("0"));
  const std::optional<int> item = gui::ParseIntegerValue(sortingBy);
  if (!item) return Refused(gui::InvalidIntegerMessage(sortingBy), {});
  settings.sortItem = *item;
  settings.folder = value(QARN_T("folder"), QARN_T(""));
  settings.mask = value(QARN_T("mask"), QARN_T("*.*"));
  settings.useAge = value(QARN_T("useage"), QARN_T("")) == QARN_T("1");
  settings.age = value(QARN_T("olderthan"), QARN_T(""));
  // Files saved before the journal existed have no key for it: those runs
  // keep one, as every run does by default.
  settings.journal = value(QARN_T("journal"), QARN_T("1")) != QARN_T("0");
  return {settings, {}, {}};
}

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
  const SettingsRead read = ReadSettings(*file);
  if (!read.settings) {
    ShowStandardError(read.message, read.details);
    return;
  }
  const LoadedSettings& settings = *read.settings;
  // The disk, not the tree, says whether the folder is there: the tree may
  // have read its parent before the folder was made.
  if (!settings.folder.empty() && !services_.fileSystem.IsDirectory(settings.folder)) {
    ShowStandardError(QARN_T("Invalid folder"), {});
    return;
  }
  // Selecting is the one step a view may still refuse: it goes first, so
  // that a refusal leaves every control as it was.
  if (!settings.folder.empty() && !view_.SelectFolder(settings.folder)) {
    ShowStandardError(QARN_T("Invalid folder"), {});
    return;
  }

  keepJournal_ = settings.journal;
  view_.SetMenuChecked(Control::Keepajournal1, keepJournal_);
  if (settings.mask != view_.ControlText(Control::edt1)) {
    SetTextInFull(Control::edt1, settings.mask);
    ApplyMaskRule();
  }
  SelectSortItem(settings.sortItem);
  SetAgeChecked(settings.useAge);
  if (settings.useAge) {
    SetTextInFull(Control::edt2, settings.age);
    ApplyAgeBoxRule();
  } else {
    SetTextInFull(Control::edt2, QARN_T("0"));
  }
}

}  // namespace qarn::window
