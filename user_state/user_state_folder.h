// Where the user's journals and watch locks live, read from the environment
// by each program's front end: the engine reads no environment of its own.
#pragma once

#include <functional>
#include <optional>

#include "text.h"

namespace qarn {

/// An environment variable's value; nothing when it is not set.
using VariableLookup = std::function<std::optional<Text>(const TChar* name)>;

/// The user's state folder by the platform's rule, from the variables that
/// `variable` gives; empty when they name none. On Linux, as the XDG base
/// directory rules ask, $XDG_STATE_HOME/quarrin when XDG_STATE_HOME is an
/// absolute path, else $HOME/.local/state/quarrin when HOME is one; on
/// Windows %LOCALAPPDATA%\Quarrin.
Text StateFolderFrom(const VariableLookup& variable);

/// The user's state folder from this process's environment.
Text UserStateFolder();

}  // namespace qarn
