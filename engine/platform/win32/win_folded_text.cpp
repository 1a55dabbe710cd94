#include <string>

#include "folded_text.h"
#include "win32_api.h"

namespace qarn {

namespace {

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

void FoldedCharacters(TextView text, std::vector<std::uint32_t>& out) {
  out.clear();
  if (text.empty()) return;
  // The system's upper-casing in the invariant locale, as the file system
  // compares names: the same in every user's language (no Turkish dotless i),
  // one unit for each unit, lone surrogates left as they are.
  std::wstring upper(text.size(), L'\0');
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(),
                                   static_cast<int>(text.size()), upper.data(),
                                   static_cast<int>(upper.size()), nullptr, nullptr, 0);
  if (length != static_cast<int>(text.size())) upper.assign(text);
  for (std::size_t pos = 0; pos < upper.size(); ++pos) {
    const wchar_t unit = upper[pos];
    if (IsHighSurrogate(unit) && pos + 1 < upper.size() && IsLowSurrogate(upper[pos + 1])) {
      const wchar_t low = upper[++pos];
      out.push_back(0x10000u + ((static_cast<std::uint32_t>(unit) - 0xD800u) << 10) +
                    (static_cast<std::uint32_t>(low) - 0xDC00u));
    } else {
      out.push_back(unit);
    }
  }
}

}  // namespace qarn
