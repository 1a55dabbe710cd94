// Quarrin's action inside Thunar's custom actions, uca.xml: a file of the
// user's own with actions of their own, so it is never written from scratch.
// The file is read as XML only as far as needed to find the actions and
// their unique ids; every byte outside Quarrin's action stays as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace qarn::gui {

/// The uca.xml that holds nothing but `action`, for a user who has none and
/// no system-wide one to start from.
std::string NewThunarActionsFile(std::string_view action);

/// Quarrin's action (the <action> element whose <unique-id> is
/// kThunarActionId) as the file holds it, byte for byte; nullopt when the
/// file has none. Fails for a file that is not well-formed XML with an
/// <actions> root, naming the line.
Result FindThunarAction(std::string_view file, std::optional<std::string>& action);

/// The file with `action` in place of Quarrin's first action (any further
/// ones dropped), or after the last of the others when it has none.
Result WithThunarAction(std::string_view file, std::string_view action, std::string& merged);

/// The file without Quarrin's actions. A file that cannot be read as XML
/// fails only when Quarrin's unique id appears in it; otherwise it is
/// given back as it is, for nothing of Quarrin's can be in it.
Result WithoutThunarAction(std::string_view file, std::string& rest);

}  // namespace qarn::gui
