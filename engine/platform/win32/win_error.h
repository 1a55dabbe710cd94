// Win32 error codes as the engine reports them.
#pragma once

#include "win32_api.h"

#include "file_system.h"

namespace qarn {

/// The system's own description of a Win32 error code, without the line
/// break that FormatMessageW ends it with.
Text SystemMessage(DWORD error);

/// Status and description of a Win32 error code.
OpResult ResultFromWin32Error(DWORD error);

}  // namespace qarn
