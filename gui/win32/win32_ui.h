// The system's headers of the window: <windows.h> (through win32_api.h) first,
// as the Common Controls and shell headers need it before them. Include this
// instead of any of them.
#pragma once

// clang-format off
#include "win32_api.h"
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <uxtheme.h>
#include <windowsx.h>
// clang-format on
