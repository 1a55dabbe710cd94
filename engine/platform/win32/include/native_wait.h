// What a wait of the platform waits on: a handle on Windows, which
// WaitForMultipleObjects sees signalled.
#pragma once

namespace qarn {

// HANDLE, without <windows.h> for every file that sees a stop source.
using WaitHandle = void*;

}  // namespace qarn
