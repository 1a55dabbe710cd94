#include "window_texts.h"

#include <string>
#include <type_traits>

#include "native.h"
#include "quarrin_version.h"
#include "sort_type.h"

namespace qarn::window {

namespace {

const TChar* const kLineBreak = QARN_T("\n\r");

// The window's texts keep their odd wording and spelling ("older then", the
// "\n\r" line breaks, "Item add to ..." in context_menu.cpp) on purpose:
// users and the scripts that drive the window know them as they are. Do not
// correct them.

}  // namespace

const std::vector<Text>& SortItems() {
  static const std::vector<Text> items = [] {
    std::vector<Text> texts;
    for (int code = 1; code <= kSortTypeCount; ++code) {
      texts.push_back(AsciiText(Info(static_cast<SortType>(code)).windowItem));
    }
    return texts;
  }();
  return items;
}

int SortItemOf(const Text& text) {
  const std::vector<Text>& items = SortItems();
  for (std::size_t item = 0; item < items.size(); ++item) {
    if (items[item] == text) return static_cast<int>(item);
  }
  return -1;
}

Text StandardErrorText(const Text& message) {
  // By code, so that any letter beyond ASCII (or the last byte of one in
  // UTF-8) counts as above ".".
  using Unit = std::make_unsigned_t<TChar>;
  if (!message.empty() && static_cast<Unit>(message.back()) > Unit{'.'}) {
    return message + QARN_T(".");
  }
  return message;
}

Text OrderQuestion(const Text& mask, const Text& age, const Text& sortType, const Text& folder) {
  return QARN_T("Continue Moving files: ") + mask + QARN_T(" older then ") + age +
         QARN_T(" days ") + kLineBreak + sortType + QARN_T(" into subfolders in: ") + folder +
         QARN_T(" ?");
}

Text NotMovedText(int count) {
  if (count == 1) return QARN_T("1 file could not be moved.");
  return AsciiText(std::to_string(count)) + QARN_T(" files could not be moved.");
}

Text NotTakenBackText(int notMoved, int notRead) {
  if (notRead == 0) return NotMovedText(notMoved);
  Text text = notMoved > 0 ? NotMovedText(notMoved) + QARN_T(" ") : Text();
  text +=
      notRead == 1 ? Text(QARN_T("1 line")) : AsciiText(std::to_string(notRead)) + QARN_T(" lines");
  return text + QARN_T(" of its journal could not be read; the order is not marked as taken back.");
}

Text AboutText(const Text& edition) {
  Text text = Text(QARN_T("Quarrin GUI ") QARN_VERSION_SHORT) + kLineBreak +
              QARN_T("Auto sort and archive files into sub folders");
  if (!edition.empty()) text.append(kLineBreak).append(edition);
  return text + kLineBreak + QARN_T("Style \"Sapphire Kamri\" and icons: the Quarrin developers");
}

std::size_t TypedLength(const Text& text) {
  std::size_t units = 0;
  for (const char32_t c : gui::TextToChars(text)) units += c > 0xFFFF ? 2 : 1;
  return units;
}

}  // namespace qarn::window
