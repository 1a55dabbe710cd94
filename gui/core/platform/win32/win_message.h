// The system's description of a Win32 error code.
#pragma once

#include <windows.h>

#include <string>

namespace qarn::gui {

/// FormatMessageW's text for `code`, without its closing full stop and line
/// break, so that it fits the "operation(path): reason" shape.
std::wstring SystemMessage(DWORD code);

}  // namespace qarn::gui
