// Which names an entry may be renamed to, by the rule of the platform's own
// file manager: a rename in place must never move an entry elsewhere ("jpg\a"
// into a subfolder, "..\a" out of the folder) nor leave a row for a name the
// file system changed or refused.
#pragma once

#include "text.h"

namespace qarn::gui {

/// Why `name` cannot be an entry's new name, as a box shows it; empty when it
/// can. Windows refuses what Explorer refuses: the characters \ / : * ? " < >
/// |, and a name that is empty or only dots. Linux refuses what the file
/// system refuses: "/", and the names "", "." and "..".
Text NameRefusal(const Text& name);

}  // namespace qarn::gui
