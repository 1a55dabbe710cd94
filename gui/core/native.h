// What the settings files and the context-menu entry need of the platform,
// implemented once per platform (platform/posix, platform/win32).
#pragma once

#include <string>
#include <string_view>

#include "result.h"
#include "text.h"

namespace qarn::gui {

/// A platform text as characters (see unicode.h): UTF-8 on Linux, where bytes
/// that are not UTF-8 survive the round trip; UTF-16 on Windows.
std::u32string TextToChars(TextView text);
Text CharsToText(std::u32string_view chars);

/// The line ending of a new settings file: "\r\n" on Windows, "\n" on Linux.
std::u32string_view NativeLineEnding();

/// The full path of the running program file.
Text CurrentProgramPath();

enum class FileState { Read, Missing, Failed };

struct FileBytes {
  FileState state = FileState::Missing;
  std::string bytes;
  Text error;  // when Failed
};

/// The whole content of a file. Missing when the file or a folder on its path
/// does not exist.
FileBytes ReadFileBytes(const Text& path);

/// Replaces the content of `path` at once: the bytes go to a new file in the
/// same folder, which is flushed to the disk and then takes the old file's
/// place, so that a reader sees the old or the new content, never a part.
/// A link is followed to the file it leads to, which is the one replaced. An
/// existing file keeps its permissions; a file the user may not write is
/// refused even when its folder would allow the replacement. With
/// `executable`, the file may be run by whoever may read it (Linux only).
Result ReplaceFileBytes(const Text& path, std::string_view bytes, bool executable = false);

}  // namespace qarn::gui
