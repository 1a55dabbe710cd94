// The user's state folder on Windows, which holds the journals and the
// watches' locks.
#pragma once

#include <string>

namespace qarn {

/// %LOCALAPPDATA%\Quarrin; empty when the variable is not set.
std::wstring StateFolder();

}  // namespace qarn
