// The per-user files that put "Quarrin..." into the folder context menu of
// the common Linux file managers, each starting the program with the
// folder's full path as its one argument. Every path is written by its
// format's quoting rules, so that no character of it can change what runs.
#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace qarn::gui {

/// Refuses a program path that one of the formats cannot hold: one that is
/// not UTF-8 (desktop files are UTF-8 text), one with a "%" (Nemo takes any
/// "%" for the start of one of its placeholders, and has no escape), or one
/// with a character that XML does not allow (a control character other than
/// tab, line feed and carriage return, U+FFFE, U+FFFF), which Thunar's
/// uca.xml cannot hold even escaped.
Result CheckEntryProgram(std::string_view program);

/// One argument of a Desktop Entry Exec value, in double quotation marks
/// with '"', '`', '$' and '\' escaped and "%" doubled.
std::string DesktopExecArgument(std::string_view argument);

/// A value as a desktop (key) file stores it: backslash, line breaks and tabs
/// escaped, and a blank at its start written as "\s".
std::string KeyFileValue(std::string_view value);

/// Text as XML element content: "&", "<", ">", "'", '"' and a carriage return
/// written as references, the way GLib's g_markup_escape_text writes them.
std::string XmlText(std::string_view text);

/// A word for the POSIX shell: in single quotation marks, a "'" written as '\''.
std::string ShellWord(std::string_view word);

/// KDE Dolphin's service menu, kio/servicemenus/quarrin.desktop.
std::string DolphinServiceMenu(std::string_view program);

/// GNOME Files' script, nautilus/scripts/Quarrin...
std::string NautilusScript(std::string_view program);

/// Nemo's action, nemo/actions/quarrin.nemo_action.
std::string NemoAction(std::string_view program);

/// The shared file-manager action, file-manager/actions/quarrin.desktop,
/// which PCManFM, PCManFM-Qt and Caja (with caja-actions) read.
std::string FileManagerAction(std::string_view program);

/// The unique id of Quarrin's action among Thunar's custom actions.
inline constexpr std::string_view kThunarActionId = "quarrin-folder-context-menu";

/// Quarrin's <action> element for Thunar's uca.xml, from "<action>" to
/// "</action>", laid out as Thunar itself saves its actions so that a save
/// by Thunar leaves it as it is.
std::string ThunarAction(std::string_view program);

}  // namespace qarn::gui
