// The mask matcher against a plain dynamic-programming matcher over the same
// characters: the matcher's greedy star handling is where a mistake would hide.
#include <utf8proc.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "mask.h"
#include "utf8.h"

namespace {

// Characters as the mask rules see them: case-folded code points, and bytes
// that are not UTF-8 kept apart from every code point.
std::vector<std::int64_t> Units(std::string_view text) {
  std::vector<std::int64_t> units;
  for (std::size_t pos = 0; pos < text.size();) {
    const qarn::Utf8Char ch = qarn::DecodeUtf8(text, pos);
    const auto cp = static_cast<utf8proc_int32_t>(ch.codePoint);
    units.push_back(ch.valid ? utf8proc_tolower(utf8proc_toupper(cp)) : -1 - std::int64_t{cp});
    pos += ch.length;
  }
  return units;
}

bool Reference(std::string_view mask, std::string_view name) {
  if (mask.empty()) return false;
  if (mask == "*" || mask == "*.*") return true;
  const std::vector<std::int64_t> pattern = Units(mask);
  const std::vector<std::int64_t> text = Units(name);
  // matched[j]: the pattern read so far matches the first j characters.
  std::vector<bool> matched(text.size() + 1, false);
  matched[0] = true;
  for (std::int64_t p : pattern) {
    if (p == '*') {
      for (std::size_t j = 1; j <= text.size(); ++j) matched[j] = matched[j] || matched[j - 1];
      continue;
    }
    for (std::size_t j = text.size(); j > 0; --j) {
      matched[j] = matched[j - 1] && (p == '?' || p == text[j - 1]);
    }
    matched[0] = false;
  }
  return matched[text.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qarn::fuzzing::FuzzInput input(data, size);
  const std::string_view mask = input.Part();
  const std::string_view name = input.Rest();
  if (qarn::Mask(mask).Matches(name) != Reference(mask, name)) std::abort();
  return 0;
}
