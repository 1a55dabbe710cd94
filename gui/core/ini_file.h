// Settings files: one value read or written per call, as the window's
// "Save Settings..." and "Load Settings..." use them.
//
// Each write is whole: it reads the file, changes the one key and replaces
// the file at once (see ReplaceFileBytes), so a window that writes five keys
// in a row and fails at the third leaves the first two written, and never a
// half-written file. The format is that of IniDocument.
#pragma once

#include "result.h"
#include "text.h"

namespace qarn::gui {

/// The value of `key` in `section` of `file` (see IniDocument::Get), or
/// `defaultValue` when the file, the section or the key is missing, or the
/// file cannot be read.
Text ReadIniString(const Text& file, TextView section, TextView key, TextView defaultValue);

struct IniWriteResult {
  /// "Unable to write to " followed by the file as given; empty on success.
  Text message;
  /// Why, in the system's words, with the file it concerns.
  Text reason;

  bool ok() const { return message.empty(); }
};

/// Sets `key` in `section` of `file` to `value` (see IniDocument::Set). A file
/// that does not exist is created, as UTF-8 without byte-order mark; an
/// existing one keeps its encoding. A file that exists but cannot be read is
/// left alone and the write fails.
IniWriteResult WriteIniString(const Text& file, TextView section, TextView key, TextView value);

}  // namespace qarn::gui
