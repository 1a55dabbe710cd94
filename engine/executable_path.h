// Where the running program lies.
#pragma once

#include "text.h"

namespace qarn {

/// Full path of the running executable file (not the name it was started
/// by); empty when the system cannot tell.
Text ExecutablePath();

}  // namespace qarn
