// Settings files: any file reads and writes back byte for byte; a value set
// reads back as it was set, a second identical set changes nothing, and a
// set touches no line but the one of its key.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "ini_document.h"
#include "unicode.h"

namespace {

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

// The part of `before` that `after` does not share at either end.
std::string_view Changed(std::string_view before, std::string_view after) {
  std::size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  return before.substr(prefix, before.size() - prefix - suffix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using qarn::gui::DecodeUtf8;
  qarn::fuzzing::FuzzInput input(data, size);
  const std::u32string section = DecodeUtf8(input.Part());
  const std::u32string key = DecodeUtf8(input.Part());
  const std::u32string value = DecodeUtf8(input.Part());
  const std::string_view file = input.Rest();

  qarn::gui::IniDocument document = qarn::gui::IniDocument::FromBytes(file);
  const std::string before = document.ToBytes();
  if (before != file) std::abort();

  if (!document.Set(section, key, value, U"\n")) return 0;
  const std::string once = document.ToBytes();
  const auto read = document.Get(section, key);
  if (!read || *read != value.substr(0, qarn::gui::kMaxIniValueLength)) std::abort();

  if (!document.Set(section, key, value, U"\n") || document.ToBytes() != once) std::abort();

  // In a UTF-8 file, whatever the set replaced lies within one line.
  if (document.encoding() == qarn::gui::IniEncoding::Utf8 && HasLineBreak(Changed(before, once))) {
    std::abort();
  }
  return 0;
}
