/*
 * Reads or writes one key per call and keeps nothing between calls. The file's bytes become an
 * IniDocument, which finds or edits the key; a write then replaces the file with the whole edited
 * document.
 */
#include "ini_file.h"

#include "ini_document.h"
#include "native.h"

namespace qarn::gui {

Text ReadIniString(const Text& file, TextView section, TextView key, TextView defaultValue) {
  const FileBytes content = ReadFileBytes(file);
  if (content.state != FileState::Read) return Text(defaultValue);
  const auto value =
      IniDocument::FromBytes(content.bytes).Get(TextToChars(section), TextToChars(key));
  // A key with an empty value counts as found, so it gives an empty text and not the default.
  return value ? CharsToText(*value) : Text(defaultValue);
}

IniWriteResult WriteIniString(const Text& file, TextView section, TextView key, TextView value) {
  const auto failed = [&](Text reason) {
    return IniWriteResult{AsciiText("Unable to write to ") + file, std::move(reason)};
  };
  const FileBytes content = ReadFileBytes(file);
  // Only Failed ends the write here. Missing goes on with the empty document, so the first write
  // creates the file.
  if (content.state == FileState::Failed) return failed(content.error);
  IniDocument document;
  if (content.state == FileState::Read) document = IniDocument::FromBytes(content.bytes);
  if (!document.Set(TextToChars(section), TextToChars(key), TextToChars(value),
                    NativeLineEnding())) {
    return failed(
        AsciiText("a settings file cannot hold a line break in a value, "
                  "\"=\" in a key name or \"]\" in a section name, nor a name with "
                  "blanks at its ends or a key name that begins with \";\", \"#\" or \"[\""));
  }
  const Result written = ReplaceFileBytes(file, document.ToBytes());
  if (!written.ok()) return failed(written.error);
  return {};
}

}  // namespace qarn::gui
