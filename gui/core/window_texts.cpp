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

Text ProgramFolderText() { return QARN_T("Can't order the folder that holds Quarrin itself"); }

Text ChosenFolderGoneText() { return QARN_T("The folder chosen is gone: choose another"); }

Text NoFolderPathText() { return QARN_T("Choose a folder of the file system to order"); }

namespace {

// The views' text controls take a line feed (or a bare carriage return) as a
// line break wherever it stands. One inside a folder's name would cut the
// run's question in two, the rest of the name reading as a line of the
// program's own; an escape shows the character where it is. A C-style
// escape, not a symbol ("\u240a", "\u23ce"): the window's fonts (Tahoma
// under wine, the Linux desktops' defaults) lack those and would show an
// empty box, where "\n" reads the same in every font and is what a shell's
// listing shows for such a name. A name is never changed by this: only the
// box shows it.
Text Escaped(unsigned code) {
  switch (code) {
    case '\n':
      return QARN_T("\\n");
    case '\r':
      return QARN_T("\\r");
    case '\t':
      return QARN_T("\\t");
    default: {
      static constexpr char kDigits[] = "0123456789abcdef";
      return AsciiText(std::string{'\\', 'x', kDigits[code >> 4], kDigits[code & 15]});
    }
  }
}

Text ShownLines(const Text& text, bool loneLineFeedBreaks) {
  Text shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const TChar unit = text[i];
    if (unit == TChar('\n') && i + 1 < text.size() && text[i + 1] == TChar('\r')) {
      shown += TChar('\n');
      ++i;
    } else if (const auto code = static_cast<std::make_unsigned_t<TChar>>(unit);
               code < 0x20 && !(unit == TChar('\n') && loneLineFeedBreaks)) {
      shown += Escaped(code);
    } else {
      shown += unit;
    }
  }
  return shown;
}

void AddCount(Text& text, int count, const TChar* what) {
  if (count == 0) return;
  text.append(QARN_T(", ")).append(AsciiText(std::to_string(count))).append(what);
}

}  // namespace

Text ShownBoxText(const Text& text) { return ShownLines(text, false); }

Text ShownBoxDetails(const Text& details) { return ShownLines(details, true); }

Text RunEndText(RunKind kind, const RunSummary& summary) {
  const int inPlace = summary.tried - summary.moved - summary.notMoved;
  Text text;
  switch (kind) {
    case RunKind::Order:
      text = summary.stopped ? QARN_T("Cancelled: ") : QARN_T("Finished ! ");
      text += AsciiText(std::to_string(summary.moved)) + QARN_T(" moved");
      AddCount(text, summary.notMoved, QARN_T(" not moved"));
      break;
    case RunKind::Preview:
      text = summary.stopped ? QARN_T("Preview cancelled: ") : QARN_T("Preview: ");
      text += AsciiText(std::to_string(summary.moved)) + QARN_T(" would move");
      AddCount(text, summary.notMoved, QARN_T(" would not move"));
      break;
    case RunKind::Undo:
      text = summary.stopped ? QARN_T("Cancelled: ") : QARN_T("Finished ! ");
      text += AsciiText(std::to_string(summary.moved)) + QARN_T(" moved back");
      AddCount(text, summary.notMoved, QARN_T(" not moved back"));
      AddCount(text, summary.notRead,
               summary.notRead == 1 ? QARN_T(" journal line not read")
                                    : QARN_T(" journal lines not read"));
      return text;
  }
  AddCount(text, inPlace, QARN_T(" already in place"));
  AddCount(text, summary.tooRecent, QARN_T(" too recent"));
  return text;
}

Text ErrorText(const Text& message, const Text& detail) {
  if (detail.empty()) return StandardErrorText(message);
  return StandardErrorText(message + QARN_T(" (") + detail + QARN_T(")"));
}

Text OneLine(const Text& text) {
  Text line;
  line.reserve(text.size());
  bool inBreak = false;  // "\n\r" is one break
  for (const TChar c : text) {
    const bool isBreak = c == QARN_T('\r') || c == QARN_T('\n');
    if (!isBreak) {
      line += c;
    } else if (!inBreak) {
      line += QARN_T(' ');
    }
    inBreak = isBreak;
  }
  return line;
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
