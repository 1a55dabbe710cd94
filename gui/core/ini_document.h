// The text of one settings file, edited in memory. Reading and editing keep
// every line that is not edited exactly as it was, byte for byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qarn::gui {

enum class IniEncoding { Utf8, Utf8WithBom, Utf16Le, Utf16Be };

/// The longest value a read returns, in characters (code points).
inline constexpr std::size_t kMaxIniValueLength = 2047;

/// File format:
/// - A line is ended by "\r\n", "\n" or "\r"; the last one may have no end.
/// - A section header is a line whose first non-blank character is "[" and
///   that holds a "]" later on; its name lies between "[" and the last "]".
/// - Lines that begin with ";" or "#" are comments. Any other line with a "="
///   is a key: its name is the text before the first "=", its value the text
///   after it. Blanks are spaces and tabs; they are dropped around names and
///   values.
/// - Names are compared with ASCII letters in either case; other characters
///   must be equal as they are. (Full Unicode case folding depends on the
///   language, and the program's own names are ASCII.)
/// - Sections of the same name count as one; of keys of the same name in
///   them, the first in the file counts.
class IniDocument {
 public:
  /// A new, empty file: UTF-8 without byte-order mark.
  IniDocument() = default;

  /// Reads a file's bytes: UTF-16 when they begin with its byte-order mark
  /// (little or big endian), UTF-8 otherwise (with or without its mark).
  static IniDocument FromBytes(std::string_view bytes);

  /// The file's bytes, in the encoding it was read in.
  std::string ToBytes() const;

  IniEncoding encoding() const { return encoding_; }

  /// Whether the file reads as text: no NUL character anywhere, and no
  /// malformed one (a byte that is no UTF-8, an unpaired surrogate, a last
  /// odd byte of UTF-16) outside the values of keys. A value may hold one,
  /// as a Linux path or mask is bytes that need not be UTF-8.
  bool IsText() const;

  /// The value of `key` in `section`: blanks around it dropped, one pair of
  /// enclosing quotation marks (" or ') removed, at most kMaxIniValueLength
  /// characters. nullopt when the section or the key is missing.
  std::optional<std::u32string> Get(std::u32string_view section, std::u32string_view key) const;

  /// Sets `key` in `section` to `value`: in place when the key exists, else
  /// as a new line after the section's last key, else in a new section at
  /// the end. A value that would not read back as it is (blanks at its ends,
  /// enclosing quotation marks) is written in double quotation marks. Lines
  /// added use the file's first line ending, or `newLine` when it has none.
  /// False, and nothing changed, when a name or the value holds a line break,
  /// the key holds "=" or the section "]", or a name could not be read back:
  /// blanks at its ends, or a key that begins with ";", "#" or "[".
  bool Set(std::u32string_view section, std::u32string_view key, std::u32string_view value,
           std::u32string_view newLine);

 private:
  IniEncoding encoding_ = IniEncoding::Utf8;
  std::u32string text_;
  // A last byte of a UTF-16 file that makes no whole code unit; kept so that
  // even such a file is written back as it was.
  std::string oddByte_;
};

}  // namespace qarn::gui
