// The user's state folder on Linux, which holds the journals and the
// watches' locks.
#pragma once

#include <string>

namespace qarn {

/// Creates `path` and the folders above it that are missing, private to
/// the user. 0, or the errno of the failure.
int MakeFolders(const std::string& path);

}  // namespace qarn
