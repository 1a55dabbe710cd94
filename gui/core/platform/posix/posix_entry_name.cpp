/*
 * Checks one path component and returns the refusal to show, or an empty text when acceptable.
 */
#include "entry_name.h"

namespace qarn::gui {

Text NameRefusal(const Text& name) {
  if (name.find('/') != Text::npos) return "A file name can't contain the character \"/\".";
  if (name.empty() || name == "." || name == "..") {
    return "A file name can't be empty, \".\" or \"..\".";
  }
  return {};
}

}  // namespace qarn::gui
