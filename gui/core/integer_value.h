// Whole numbers as a settings file holds them ("sortingby").
#pragma once

#include <optional>

#include "text.h"

namespace qarn::gui {

/// Decimal digits with an optional "+" or "-", or hexadecimal digits (either
/// case) after "$", "0x" or "0X", the sign going before the prefix. nullopt
/// for anything else, an empty text and numbers outside the 32-bit range
/// included; no blanks are allowed.
std::optional<int> ParseIntegerValue(TextView text);

/// "''<text>'' is not a valid integer value": the error a value that
/// ParseIntegerValue refuses is reported with.
Text InvalidIntegerMessage(TextView text);

}  // namespace qarn::gui
