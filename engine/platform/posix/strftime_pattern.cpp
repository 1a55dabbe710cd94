#include "strftime_pattern.h"

#include <string_view>
#include <vector>

namespace qarn {

namespace {

struct Piece {
  std::string text;
  bool isElement = false;
  bool isNumeric = false;
};

void AddLiteral(std::vector<Piece>& pieces, std::string_view text) {
  if (pieces.empty() || pieces.back().isElement) pieces.push_back({});
  pieces.back().text += text;
}

void AddElement(std::vector<Piece>& pieces, std::string text, bool isNumeric) {
  pieces.push_back({std::move(text), true, isNumeric});
}

void Split(std::string_view format, std::vector<Piece>& pieces) {
  std::size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      AddLiteral(pieces, format.substr(i, 1));
      ++i;
      continue;
    }
    // glibc admits flags, a field width and the E/O modifiers between the %
    // and the conversion; only "no padding" changes what we can express.
    std::size_t j = i + 1;
    bool unpadded = false;
    bool zeroPadded = false;
    while (j < format.size() &&
           std::string_view("-_0^#").find(format[j]) != std::string_view::npos) {
      unpadded = format[j] == '-' || format[j] == '_';
      zeroPadded = format[j] == '0';
      ++j;
    }
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
    if (j < format.size() && (format[j] == 'E' || format[j] == 'O')) ++j;
    if (j >= format.size()) break;  // a directive cut off at the end writes nothing
    i = j + 1;
    switch (format[j]) {
      case 'd':
        AddElement(pieces, unpadded ? "d" : "dd", true);
        break;
      case 'e':
        AddElement(pieces, zeroPadded ? "dd" : "d", true);
        break;
      case 'm':
        AddElement(pieces, unpadded ? "M" : "MM", true);
        break;
      case 'y':
        AddElement(pieces, "yy", true);
        break;
      case 'Y':
        AddElement(pieces, "yyyy", true);
        break;
      case 'b':
      case 'h':
        AddElement(pieces, "MMM", false);
        break;
      case 'B':
        AddElement(pieces, "MMMM", false);
        break;
      case 'a':
        AddElement(pieces, "ddd", false);
        break;
      case 'A':
        AddElement(pieces, "dddd", false);
        break;
      case 'D':
        Split("%m/%d/%y", pieces);
        break;
      case 'F':
        Split("%Y-%m-%d", pieces);
        break;
      case '%':
        AddLiteral(pieces, "%");
        break;
      default:
        // Everything else (%C, %j, %U, time of day, %n, %t...) has no
        // counterpart in a short date pattern. Dropping it keeps a stray
        // "%j" or a line break out of folder names.
        break;
    }
  }
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Characters that FormatShortDate would not write as themselves: the date
// letters, the era and time letters it skips, quotation marks, the colon, and
// "/" (which it writes as the separator).
bool IsPatternCharacter(char c) {
  return std::string_view("dmyaceghnstz'\":/").find(LowerAscii(c)) != std::string_view::npos;
}

// The literal text between the first two numeric elements, when nothing but
// one character stands there and that character can serve: MakeDateSettings
// turns every occurrence of the separator into "/", so a letter of the
// elements, a quotation mark or the colon would take their meaning with it.
// Such a character stays literal text instead, quoted like any other.
std::string FindSeparator(const std::vector<Piece>& pieces) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].isNumeric) continue;
    if (i + 2 < pieces.size() && !pieces[i + 1].isElement && pieces[i + 1].text.size() == 1 &&
        pieces[i + 2].isNumeric) {
      const char c = pieces[i + 1].text[0];
      if (c == '/' || !IsPatternCharacter(c)) return pieces[i + 1].text;
    }
    break;
  }
  return "/";
}

void AppendQuoted(std::string& out, std::string_view literal, char separator) {
  char openMark = 0;
  for (char c : literal) {
    // The separator stays bare even where it is "/" (the one pattern
    // character it may be): MakeDateSettings turns every occurrence into "/",
    // and a quoted "/" would then be written as a slash, not the separator.
    const bool quote = c != separator && IsPatternCharacter(c);
    if (openMark != 0 && (!quote || c == openMark)) {
      out += openMark;
      openMark = 0;
    }
    if (quote && openMark == 0) {
      openMark = c == '\'' ? '"' : '\'';
      out += openMark;
    }
    out += c;
  }
  if (openMark != 0) out += openMark;
}

}  // namespace

TranslatedPattern TranslateStrftimePattern(const std::string& dateFormat) {
  std::vector<Piece> pieces;
  Split(dateFormat, pieces);
  TranslatedPattern result;
  result.separator = FindSeparator(pieces);
  for (const Piece& piece : pieces) {
    if (piece.isElement) {
      // Elements of one letter in a row would read as one longer element
      // ("%m%b" as MMMMM, the long month name); an empty quotation parts them.
      if (!result.pattern.empty() &&
          LowerAscii(result.pattern.back()) == LowerAscii(piece.text.front())) {
        result.pattern += "''";
      }
      result.pattern += piece.text;
    } else {
      AppendQuoted(result.pattern, piece.text, result.separator[0]);
    }
  }
  return result;
}

}  // namespace qarn
