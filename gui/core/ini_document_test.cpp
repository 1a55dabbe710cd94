/*
 * Feeds settings files held in memory through FromBytes and checks what Get, Set, ToBytes and
 * IsText make of them. Each test walks a table of cases and prints the input or a label when one
 * fails, except for the refused edits. Edits are compared as whole files in bytes, so that a
 * changed line ending, byte-order mark or stray byte shows up as well as a wrong value. ReadValue
 * is the shared way to read one key, and the Set test uses it to prove that what was written reads
 * back.
 */
#include "ini_document.h"

#include <gtest/gtest.h>

#include "unicode.h"

namespace qarn::gui {
namespace {

std::u32string U32(std::string_view utf8) { return DecodeUtf8(utf8); }

// Parses the file afresh on each call and returns the value as UTF-8. A missing key gives a marker
// instead of an empty string, so that the tables can tell "useage=" (present, empty) from no such
// key.
std::string ReadValue(std::string_view file, std::string_view section, std::string_view key) {
  const auto value = IniDocument::FromBytes(file).Get(U32(section), U32(key));
  return value ? EncodeUtf8(*value) : "<missing>";
}

TEST(IniDocumentGet, FindsNamesInEitherCaseAndCleansTheValue) {
  struct Case {
    std::string file, section, key, expected;
  };
  // Just one pair of equal quotation marks goes: `""a""` reads as `"a"`, while `"a'` and a lone
  // `"` stay whole. A header without "]" opens no section, so the key below it is missing. The
  // search runs on through later sections of the same name, which is how mask=3 is found. The
  // literals with \x9F are split because a hex escape takes in every hex digit after it, and the
  // "e" would become part of it.
  const std::vector<Case> cases = {
      {"[Settings]\nmask=*.jpg\n", "Settings", "mask", "*.jpg"},
      {"[SETTINGS]\nMask=*.jpg\n", "settings", "MASK", "*.jpg"},
      {"[ Settings ]\n  mask  =  *.jpg  \n", "Settings", "mask", "*.jpg"},
      {"[Settings]\nmask=\t*.jpg\t\n", "Settings", "mask", "*.jpg"},
      {"[Settings]\r\nmask=*.jpg\r\n", "Settings", "mask", "*.jpg"},
      {"[Settings]\rmask=*.jpg\r", "Settings", "mask", "*.jpg"},
      {"[Settings]\nmask=*.jpg", "Settings", "mask", "*.jpg"},
      {"[Settings]\nfolder=\" C:\\x \"\n", "Settings", "folder", " C:\\x "},
      {"[Settings]\nfolder='/a b'\n", "Settings", "folder", "/a b"},
      {"[Settings]\nfolder=\"\"a\"\"\n", "Settings", "folder", "\"a\""},
      {"[Settings]\nfolder=\"a'\n", "Settings", "folder", "\"a'"},
      {"[Settings]\nfolder=\"\n", "Settings", "folder", "\""},
      {"[Settings]\nfolder=a=b\n", "Settings", "folder", "a=b"},
      {"[Settings]\nuseage=\n", "Settings", "useage", ""},
      {"[Settings]\nuseage= 1 \n", "Settings", "useage", "1"},
      {"[Settings]\nmask=1\nmask=2\n", "Settings", "mask", "1"},
      {"[Settings]\na=1\n[Other]\nmask=2\n[settings]\nmask=3\n", "Settings", "mask", "3"},
      {"[Stra\xC3\x9F"
       "e]\nk=1\n",
       "STRA\xC3\x9F"
       "E",
       "K", "1"},
      // Missing things read as missing.
      {"", "Settings", "mask", "<missing>"},
      {"mask=1\n[Settings]\n", "Settings", "mask", "<missing>"},
      {"[Settings]\n;mask=1\n#mask=2\n", "Settings", "mask", "<missing>"},
      {"[Other]\nmask=1\n", "Settings", "mask", "<missing>"},
      {"[Settings\nmask=1\n", "Settings", "mask", "<missing>"},
      {"[Settings]\nmasks=1\n", "Settings", "mask", "<missing>"},
      // Only ASCII letters match in either case.
      {"[STRASSE]\nk=1\n",
       "stra\xC3\x9F"
       "e",
       "k", "<missing>"},
      {"[\xC3\x84]\nk=1\n", "\xC3\xA4", "k", "<missing>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadValue(c.file, c.section, c.key), c.expected) << c.file;
  }
}

// The limit counts code points, and applies after the quotation marks are removed: 2047 letters in
// quotes are 2049 characters in the file and still come back whole. 2050 euro signs are cut to
// 2047, which is 6141 bytes, so a cut never falls inside a character.
TEST(IniDocumentGet, CutsValuesAfter2047Characters) {
  const std::string euro = "\xE2\x82\xAC";  // one character, three bytes
  auto repeat = [](const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string value, expected;
  };
  const std::vector<Case> cases = {
      {repeat("a", 2047), repeat("a", 2047)},
      {repeat("a", 2048), repeat("a", 2047)},
      {"\"" + repeat("a", 2047) + "\"", repeat("a", 2047)},
      {repeat(euro, 2050), repeat(euro, 2047)},
  };
  for (const Case& c : cases) {
    // Prints the value's size in bytes, as the value itself would fill the log.
    EXPECT_EQ(ReadValue("[S]\nk=" + c.value + "\n", "S", "k"), c.expected) << c.value.size();
  }
}

TEST(IniDocumentSet, ChangesOnlyTheKeyAndKeepsEveryOtherByte) {
  struct Case {
    std::string before, section, key, value, after;
  };
  // An edit in place replaces everything from the first non-blank after "=" to the line's end, so
  // the two blanks after *.txt go too. For a new key, a section without keys uses its header as
  // the place to insert after. When the last line has no ending, the ending is put before the new
  // key and not after it: "[S]\na=1" becomes "[S]\na=1\nk=v". A new section gets a blank line
  // before it unless the file already ends in one, as "[T]\n\n" does.
  const std::vector<Case> cases = {
      {"", "Settings", "folder", "/a b", "[Settings]\nfolder=/a b\n"},
      // In place, keeping the key's spelling and the blanks after "=".
      {"; mine\n[settings]\r\nMASK = *.txt  \r\nx=1\r\n", "Settings", "mask", "*.jpg",
       "; mine\n[settings]\r\nMASK = *.jpg\r\nx=1\r\n"},
      {"[S]\nk=old", "S", "k", "new", "[S]\nk=new"},
      // A missing key goes after the section's last key, before blank lines,
      // comments and the next section.
      {"[S]\na=1\n\n; next\n[T]\nb=2\n", "S", "k", "v", "[S]\na=1\nk=v\n\n; next\n[T]\nb=2\n"},
      {"[S]\r\n\r\n[T]\r\n", "S", "k", "v", "[S]\r\nk=v\r\n\r\n[T]\r\n"},
      {"[S]\na=1", "S", "k", "v", "[S]\na=1\nk=v"},
      {"[S]\na=1\n[T]\n[S]\nb=2\n", "S", "k", "v", "[S]\na=1\nk=v\n[T]\n[S]\nb=2\n"},
      // A missing section goes at the end, after a blank line, with the
      // file's own line ending.
      {"[T]\r\nb=2\r\n", "S", "k", "v", "[T]\r\nb=2\r\n\r\n[S]\r\nk=v\r\n"},
      {"[T]\nb=2", "S", "k", "v", "[T]\nb=2\n\n[S]\nk=v\n"},
      {"[T]\n\n", "S", "k", "v", "[T]\n\n[S]\nk=v\n"},
      // Values that would not read back as they are get quotation marks.
      {"", "S", "k", " 1 ", "[S]\nk=\" 1 \"\n"},
      {"", "S", "k", "'a'", "[S]\nk=\"'a'\"\n"},
      {"", "S", "k", "a'", "[S]\nk=a'\n"},
      {"", "S", "k", "", "[S]\nk=\n"},
  };
  for (const Case& c : cases) {
    IniDocument document = IniDocument::FromBytes(c.before);
    // A refused edit ends the whole test here, while a failed comparison below lets the remaining
    // cases run.
    ASSERT_TRUE(document.Set(U32(c.section), U32(c.key), U32(c.value), U"\n")) << c.before;
    EXPECT_EQ(document.ToBytes(), c.after) << c.before;
    // Reads from the expected text, so each row is also checked against the reader: " 1 " survives
    // because its quotation marks are dropped again.
    EXPECT_EQ(ReadValue(c.after, c.section, c.key), c.value) << c.before;
  }
}

// The last case shows why "[" is refused: key "[k" with value "v]" would give the line "[k=v]",
// which reads as a section header. Set turns down such a key whatever the value is.
TEST(IniDocumentSet, RefusesWhatWouldBreakTheFile) {
  struct Case {
    std::u32string section, key, value;
  };
  // Besides line breaks, "=" in a key and "]" in a section: names that would
  // not be found again, as a reader drops blanks around names and takes a
  // line that begins with ";", "#" or "[" for a comment or a section header.
  const std::vector<Case> cases = {
      {U"S", U"k", U"a\nb"}, {U"S", U"k", U"a\r"}, {U"S", U"k=", U"v"}, {U"S]", U"k", U"v"},
      {U"S\n", U"k", U"v"},  {U"S", U"\rk", U"v"}, {U" S", U"k", U"v"}, {U"S\t", U"k", U"v"},
      {U"S", U"k ", U"v"},   {U"S", U"; k", U"v"}, {U"S", U"#k", U"v"}, {U"S", U"[k", U"v]"},
  };
  for (const Case& c : cases) {
    // The section and key exist beforehand, so an edit that slipped through would show in the
    // bytes compared below.
    IniDocument document = IniDocument::FromBytes("[S]\nk=1\n");
    EXPECT_FALSE(document.Set(c.section, c.key, c.value, U"\n"));
    EXPECT_EQ(document.ToBytes(), "[S]\nk=1\n");
  }
}

TEST(IniDocumentEncoding, KeepsTheFilesEncodingAndMark) {
  // Builds the expected bytes by hand, without the document's own encoder: the mark first, then
  // both bytes of each unit in the order asked for. U+00C5 becomes C5 00 in little endian and 00
  // C5 in big endian.
  const auto utf16 = [](std::u16string_view text, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
      const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
      bytes += little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
  };
  struct Case {
    std::string name, before;
    IniEncoding encoding;
    std::string after;
  };
  // U+00C5 and U+1F600 (a surrogate pair in UTF-16) around the edit.
  const std::vector<Case> cases = {
      {"UTF-16 LE", utf16(u"[\u00C5]\r\nk=1\r\nx=\U0001F600\r\n", true), IniEncoding::Utf16Le,
       utf16(u"[\u00C5]\r\nk=\u00C5\U0001F600\r\nx=\U0001F600\r\n", true)},
      {"UTF-16 BE", utf16(u"[\u00C5]\nk=1\n", false), IniEncoding::Utf16Be,
       utf16(u"[\u00C5]\nk=\u00C5\U0001F600\n", false)},
      {"UTF-8 with mark", "\xEF\xBB\xBF[\xC3\x85]\nk=1\n", IniEncoding::Utf8WithBom,
       "\xEF\xBB\xBF[\xC3\x85]\nk=\xC3\x85\xF0\x9F\x98\x80\n"},
      {"UTF-8", "[\xC3\x85]\nk=1\n", IniEncoding::Utf8, "[\xC3\x85]\nk=\xC3\x85\xF0\x9F\x98\x80\n"},
      // Bytes that are no UTF-8, an unpaired surrogate and an odd last byte
      // are kept as they are.
      {"Latin-1 bytes", "; caf\xE9 \xC3\n[\xC3\x85]\nk=1\n\xFF", IniEncoding::Utf8,
       "; caf\xE9 \xC3\n[\xC3\x85]\nk=\xC3\x85\xF0\x9F\x98\x80\n\xFF"},
      {"UTF-16 oddities", utf16(u"[\u00C5]\nk=1\n;\xD800\n", true) + "!", IniEncoding::Utf16Le,
       utf16(u"[\u00C5]\nk=\u00C5\U0001F600\n;\xD800\n", true) + "!"},
  };
  for (const Case& c : cases) {
    IniDocument document = IniDocument::FromBytes(c.before);
    EXPECT_EQ(document.encoding(), c.encoding) << c.name;
    // Finding the section on the first line also shows that the mark was taken off: left in the
    // text, it would stand before "[" and the line would be no header.
    EXPECT_EQ(document.Get(U"\u00C5", U"k"), U"1") << c.name;
    ASSERT_TRUE(document.Set(U"\u00C5", U"k", U"\u00C5\U0001F600", U"\n")) << c.name;
    // The stray bytes lie outside the edited value, so they must pass through decoding and
    // encoding unchanged. The "!" makes no whole UTF-16 unit and is kept apart from the text, to
    // be written last.
    EXPECT_EQ(document.ToBytes(), c.after) << c.name;
  }
}

// Malformed characters are judged by where they stand: in a key's line up to and including the
// "=", in any other line throughout. NUL is refused in values too, which is also how UTF-16
// without its mark is turned away, as it is read as UTF-8 and every second byte is zero.
TEST(IniDocumentIsText, RefusesNulAnywhereAndMalformedCharactersOutsideValues) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string bytes;
    bool text;
  };
  // In the surrogate case, the bytes 01 D8 make the lone unit D801 after "=", which a value may
  // hold. In the last case, nine bytes leave a final "\n" without its second half, and that alone
  // makes the answer false.
  const std::vector<Case> cases = {
      {"a settings file", "[Settings]\nfolder=/a\nmask=*.*\n", true},
      {"empty", "", true},
      {"UTF-8 with its mark", "\xEF\xBB\xBF[Settings]\nmask=*.\xC3\xA4\n", true},
      {"UTF-16 LE", "\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0"s, true},
      {"UTF-16 BE", "\xFE\xFF\0[\0S\0]\0\n\0k\0=\0v"s, true},
      // A Linux path is bytes: a folder's value need not be UTF-8.
      {"a value that is no UTF-8", "[Settings]\nfolder=/caf\xE9\n", true},
      {"an unpaired surrogate in a UTF-16 value", "\xFF\xFEk\0=\0\x01\xD8"s, true},
      {"a NUL in a value", "[Settings]\nfolder=/a\0b\n"s, false},
      {"a NUL in a comment", "; \0\n[Settings]\n"s, false},
      {"UTF-16 without its mark", "[\0S\0]\0\n\0"s, false},
      {"a section name that is no UTF-8", "[Set\xFFtings]\nmask=*.*\n", false},
      {"a key name that is no UTF-8", "[Settings]\nma\xFFsk=*.*\n", false},
      {"a line of bytes", "\x89PNG\r\n\x1A\n", false},
      {"an odd last byte of UTF-16", "\xFF\xFEk\0=\0v\0\n"s, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniDocument::FromBytes(c.bytes).IsText(), c.text) << c.what;
  }
}

}  // namespace
}  // namespace qarn::gui
