#include "linux_entry_files.h"

#include "unicode.h"

namespace qarn::gui {

Result CheckEntryProgram(std::string_view program) {
  for (char32_t c : DecodeUtf8(program)) {
    if (c >= 0xDC80 && c <= 0xDCFF) {
      return Result::Failure("the program path " + std::string(program) +
                             " is not UTF-8, which desktop files require");
    }
  }
  for (char32_t c : DecodeUtf8(program)) {
    const bool xmlChar =
        c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
    if (!xmlChar) {
      return Result::Failure("the program path " + std::string(program) +
                             " holds a control character, which Thunar's uca.xml cannot hold");
    }
  }
  if (program.find('%') != std::string_view::npos) {
    return Result::Failure("the program path " + std::string(program) +
                           " holds a \"%\", which Nemo's actions cannot hold");
  }
  return Result::Success();
}

std::string DesktopExecArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

std::string KeyFileValue(std::string_view value) {
  std::string escaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (c == ' ' && i == 0) {
      escaped += "\\s";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string XmlText(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      // A reader of XML turns a carriage return written as it is into a
      // line feed; a reference keeps it.
      case '\r':
        escaped += "&#13;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string ShellWord(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string DolphinServiceMenu(std::string_view program) {
  // Never a MimeType on an application's own desktop file: registering for
  // inode/directory there can make the program the default for opening
  // folders. A service menu only adds to the context menu.
  return "[Desktop Entry]\n"
         "Type=Service\n"
         "Name=Quarrin\n"
         "MimeType=inode/directory;\n"
         "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
         "Actions=quarrin;\n"
         "\n"
         "[Desktop Action quarrin]\n"
         "Name=Quarrin...\n"
         "Exec=" +
         KeyFileValue(DesktopExecArgument(program) + " %f") + "\n";
}

std::string NautilusScript(std::string_view program) {
  const std::string word = ShellWord(program);
  // GNOME Files lists the selected paths one a line; a selection in a folder
  // that is not local has only the names, as arguments.
  return "#!/bin/sh\n"
         "# Starts Quarrin on the folder chosen in GNOME Files. Written by QarnG.\n"
         "nl='\n'\n"
         "folder=${NAUTILUS_SCRIPT_SELECTED_FILE_PATHS%%\"$nl\"*}\n"
         "if [ -z \"$folder\" ] && [ -n \"$1\" ]; then\n"
         "  case $1 in\n"
         "    /*) folder=$1 ;;\n"
         "    *) folder=${PWD%/}/$1 ;;\n"
         "  esac\n"
         "fi\n"
         "if [ -z \"$folder\" ]; then\n"
         "  exec " +
         word +
         "\n"
         "fi\n"
         "exec " +
         word + " \"$folder\"\n";
}

std::string NemoAction(std::string_view program) {
  // Nemo puts each path into the Exec text in place of %F and splits the
  // result as GLib splits a command line; Quote=double makes it enclose the
  // path in double quotation marks and escape what they would not keep.
  return "[Nemo Action]\n"
         "Name=Quarrin...\n"
         "Comment=Order the files of this folder with Quarrin\n"
         "Exec=" +
         KeyFileValue(DesktopExecArgument(program) + " %F") +
         "\n"
         "Selection=s\n"
         "Extensions=dir;\n"
         "Quote=double\n";
}

std::string FileManagerAction(std::string_view program) {
  // PCManFM, PCManFM-Qt and caja-actions put the path, quoted for the shell,
  // in place of %f and split the result as GLib splits a command line, which
  // reads the program's double quotation marks as the Desktop Entry rules do.
  return "[Desktop Entry]\n"
         "Type=Action\n"
         "Name=Quarrin...\n"
         "Tooltip=Order the files of this folder with Quarrin\n"
         "Icon=quarrin\n"
         "Profiles=folder;\n"
         "\n"
         "[X-Action-Profile folder]\n"
         "Name=Quarrin...\n"
         "MimeTypes=inode/directory;\n"
         "Exec=" +
         KeyFileValue(DesktopExecArgument(program) + " %f") + "\n";
}

std::string ThunarAction(std::string_view program) {
  // Thunar puts the path, quoted for the shell, in place of %f and runs the
  // command with /bin/sh -c; any other "%" starts a placeholder, "%%" is one.
  std::string command;
  for (char c : ShellWord(program)) {
    command += c;
    if (c == '%') command += '%';
  }
  command += " %f";
  return "<action>\n"
         "\t<icon>quarrin</icon>\n"
         "\t<name>Quarrin...</name>\n"
         "\t<unique-id>" +
         std::string(kThunarActionId) +
         "</unique-id>\n"
         "\t<command>" +
         XmlText(command) +
         "</command>\n"
         "\t<description>Order the files of this folder with Quarrin</description>\n"
         "\t<patterns>*</patterns>\n"
         "\t<directories/>\n"
         "</action>";
}

}  // namespace qarn::gui
