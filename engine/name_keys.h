// Subfolder keys of the two name modes.
#pragma once

#include "text.h"

namespace qarn {

/// The part of the name after its last dot, letter case unchanged; "noExt"
/// when the name has no dot. A name that ends with a dot has the empty key.
Text ExtensionKey(TextView name);

/// The first whole character of the name, letter case unchanged.
Text FirstCharacterKey(TextView name);

}  // namespace qarn
