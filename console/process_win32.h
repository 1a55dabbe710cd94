// The pieces of the Windows process layer that tests reach directly.
#pragma once

#include <string>
#include <vector>

#include "text.h"

namespace qarn {

/// `text` in the code page `codePage`; characters the code page cannot show
/// become its default character, never a look-alike.
std::string Encode(TextView text, unsigned codePage);

}  // namespace qarn
