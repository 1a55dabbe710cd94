#include <algorithm>

#include "entry_name.h"

namespace qarn::gui {

Text NameRefusal(const Text& name) {
  // Explorer's own words, line break in the core's "\n\r" (window_texts.h).
  if (name.find_first_of(L"\\/:*?\"<>|") != Text::npos) {
    return L"A file name can't contain any of the following characters:\n\r\\ / : * ? \" < > |";
  }
  // Windows drops a name's trailing dots: one of dots only is no name at all.
  if (std::all_of(name.begin(), name.end(), [](wchar_t c) { return c == L'.'; })) {
    return L"A file name can't be empty or only dots.";
  }
  return {};
}

}  // namespace qarn::gui
