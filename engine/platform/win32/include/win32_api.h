// <windows.h> for Quarrin's Windows code: include this instead.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX  // keep std::min and std::max usable
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// <windows.h> defines CreateDirectory as a macro for CreateDirectoryA or
// CreateDirectoryW, which would rename Folder::CreateDirectory wherever both
// are seen.
#undef CreateDirectory
