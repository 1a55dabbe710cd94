#include "ini_document.h"

#include <vector>

#include "unicode.h"

namespace qarn::gui {
namespace {

using Chars = std::u32string_view;

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }
bool IsLineBreak(char32_t c) { return c == U'\n' || c == U'\r'; }

Chars Trim(Chars s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char32_t AsciiLower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

bool SameName(Chars a, Chars b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsQuote(char32_t c) { return c == U'"' || c == U'\''; }

enum class Kind { Other, Section, Key };

// One line of the text: [start, contentEnd) is its content, [contentEnd, end)
// its line ending.
struct Line {
  std::size_t start = 0;
  std::size_t contentEnd = 0;
  std::size_t end = 0;
  Kind kind = Kind::Other;
  std::u32string_view name;    // section or key name, trimmed
  std::size_t valueStart = 0;  // first character after the "=" of a key
};

std::vector<Line> SplitLines(const std::u32string& text) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    Line line;
    line.start = at;
    while (at < text.size() && !IsLineBreak(text[at])) ++at;
    line.contentEnd = at;
    if (at < text.size()) {
      at += (text[at] == U'\r' && at + 1 < text.size() && text[at + 1] == U'\n') ? 2 : 1;
    }
    line.end = at;

    const Chars content(text.data() + line.start, line.contentEnd - line.start);
    const Chars trimmed = Trim(content);
    const std::size_t close = trimmed.rfind(U']');
    if (!trimmed.empty() && trimmed.front() == U'[' && close != Chars::npos) {
      line.kind = Kind::Section;
      line.name = Trim(trimmed.substr(1, close - 1));
    } else if (!trimmed.empty() && (trimmed.front() == U';' || trimmed.front() == U'#')) {
      line.kind = Kind::Other;
    } else if (const std::size_t equals = content.find(U'='); equals != Chars::npos) {
      line.kind = Kind::Key;
      line.name = Trim(content.substr(0, equals));
      line.valueStart = line.start + equals + 1;
    }
    lines.push_back(line);
  }
  return lines;
}

// Where a key lives, or where it would go.
struct Place {
  const Line* key = nullptr;            // the key's line when it exists
  const Line* lastOfSection = nullptr;  // the line a new key goes after
};

Place Find(const std::vector<Line>& lines, Chars section, Chars key) {
  Place place;
  bool inSection = false;
  int occurrence = 0;  // which section of that name the loop is in
  for (const Line& line : lines) {
    if (line.kind == Kind::Section) {
      inSection = SameName(line.name, section);
      if (inSection && ++occurrence == 1) place.lastOfSection = &line;
      continue;
    }
    if (!inSection || line.kind != Kind::Key) continue;
    if (SameName(line.name, key)) {
      place.key = &line;
      return place;
    }
    // New keys go after the last key of the first section of that name.
    if (occurrence == 1) place.lastOfSection = &line;
  }
  return place;
}

std::u32string_view FirstLineEnding(const std::u32string& text) {
  const std::size_t at = text.find_first_of(U"\r\n");
  if (at == std::u32string::npos) return {};
  const std::size_t length =
      (text[at] == U'\r' && at + 1 < text.size() && text[at + 1] == U'\n') ? 2 : 1;
  return std::u32string_view(text).substr(at, length);
}

bool HasLineBreak(Chars s) { return s.find_first_of(U"\r\n") != Chars::npos; }

bool HasBlankEnds(Chars s) { return !s.empty() && (IsBlank(s.front()) || IsBlank(s.back())); }

// A key line that begins so would read as a comment or a section header.
bool StartsLikeOtherLine(Chars key) {
  return !key.empty() && (key.front() == U';' || key.front() == U'#' || key.front() == U'[');
}

// The value as it goes into the file, so that Get reads back exactly `value`.
std::u32string Encoded(Chars value) {
  const bool blankEnds = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
  const bool quoted = value.size() >= 2 && IsQuote(value.front()) && value.front() == value.back();
  if (!blankEnds && !quoted) return std::u32string(value);
  return U"\"" + std::u32string(value) + U"\"";
}

}  // namespace

IniDocument IniDocument::FromBytes(std::string_view bytes) {
  IniDocument document;
  const auto startsWith = [&](std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
  };
  if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF")) {
    const bool little = bytes[0] == '\xFF';
    document.encoding_ = little ? IniEncoding::Utf16Le : IniEncoding::Utf16Be;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto first = static_cast<unsigned char>(bytes[i]);
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      units.push_back(
          static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second));
    }
    if (bytes.size() % 2 != 0) document.oddByte_ = bytes.substr(bytes.size() - 1);
    document.text_ = DecodeUtf16(units);
  } else if (startsWith("\xEF\xBB\xBF")) {
    document.encoding_ = IniEncoding::Utf8WithBom;
    document.text_ = DecodeUtf8(bytes.substr(3));
  } else {
    document.text_ = DecodeUtf8(bytes);
  }
  return document;
}

std::string IniDocument::ToBytes() const {
  switch (encoding_) {
    case IniEncoding::Utf8:
      return EncodeUtf8(text_);
    case IniEncoding::Utf8WithBom:
      return "\xEF\xBB\xBF" + EncodeUtf8(text_);
    case IniEncoding::Utf16Le:
    case IniEncoding::Utf16Be:
      break;
  }
  const bool little = encoding_ == IniEncoding::Utf16Le;
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : EncodeUtf16(text_)) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes.push_back(little ? low : high);
    bytes.push_back(little ? high : low);
  }
  return bytes + oddByte_;
}

bool IniDocument::IsText() const {
  if (!oddByte_.empty()) return false;
  // DecodeUtf8 turns a stray byte into a lone surrogate, DecodeUtf16 keeps
  // an unpaired one: either way a character in the surrogate range.
  const auto malformed = [](char32_t c) { return c >= 0xD800 && c <= 0xDFFF; };
  for (const Line& line : SplitLines(text_)) {
    const std::size_t textEnd = line.kind == Kind::Key ? line.valueStart : line.end;
    for (std::size_t at = line.start; at < line.end; ++at) {
      if (text_[at] == U'\0' || (at < textEnd && malformed(text_[at]))) return false;
    }
  }
  return true;
}

std::optional<std::u32string> IniDocument::Get(Chars section, Chars key) const {
  const std::vector<Line> lines = SplitLines(text_);
  const Place place = Find(lines, section, key);
  if (place.key == nullptr) return std::nullopt;
  Chars value = Trim(
      Chars(text_).substr(place.key->valueStart, place.key->contentEnd - place.key->valueStart));
  if (value.size() >= 2 && IsQuote(value.front()) && value.front() == value.back()) {
    value = value.substr(1, value.size() - 2);
  }
  // Cut at a whole character: a code point is one element here.
  return std::u32string(value.substr(0, kMaxIniValueLength));
}

bool IniDocument::Set(Chars section, Chars key, Chars value, Chars newLine) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      key.find(U'=') != Chars::npos || section.find(U']') != Chars::npos || HasBlankEnds(section) ||
      HasBlankEnds(key) || StartsLikeOtherLine(key)) {
    return false;
  }
  const std::vector<Line> lines = SplitLines(text_);
  const Place place = Find(lines, section, key);
  const Chars firstEnding = FirstLineEnding(text_);
  const std::u32string ending(firstEnding.empty() ? newLine : firstEnding);
  const std::u32string keyLine = std::u32string(key) + U"=" + Encoded(value);

  if (place.key != nullptr) {
    // Keep the blanks that follow "=", so a file laid out as "key = value"
    // keeps its look.
    std::size_t from = place.key->valueStart;
    while (from < place.key->contentEnd && IsBlank(text_[from])) ++from;
    text_.replace(from, place.key->contentEnd - from, Encoded(value));
    return true;
  }
  if (place.lastOfSection != nullptr) {
    const Line& after = *place.lastOfSection;
    std::u32string insert = keyLine + ending;
    if (after.end == after.contentEnd) insert = ending + keyLine;  // the file's last line, unended
    text_.insert(after.end, insert);
    return true;
  }
  if (!text_.empty()) {
    if (!IsLineBreak(text_.back())) text_ += ending;
    if (!lines.empty() &&
        !Trim(Chars(text_).substr(lines.back().start, lines.back().contentEnd - lines.back().start))
             .empty()) {
      text_ += ending;  // a blank line between the last section and the new one
    }
  }
  text_ += U"[" + std::u32string(section) + U"]" + ending + keyLine + ending;
  return true;
}

}  // namespace qarn::gui
