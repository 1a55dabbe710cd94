// The user's state folder on Linux, which holds the journals and the
// watches' locks.
#pragma once

#include <string>

namespace qarn {

/// $XDG_STATE_HOME/quarrin when XDG_STATE_HOME is an absolute path, as the
/// base directory rules ask; else ~/.local/state/quarrin. Empty when neither
/// is known.
std::string StateFolder();

/// Creates `path` and the folders above it that are missing, private to
/// the user. 0, or the errno of the failure.
int MakeFolders(const std::string& path);

}  // namespace qarn
