/*
 * Turns ASCII into engine text, byte by byte.
 */
#include "text.h"

namespace qarn {

Text AsciiText(std::string_view ascii) {
  Text out;
  out.reserve(ascii.size());
  // Unsigned first, so bytes above 127 don't sign-extend.
  for (char c : ascii) out.push_back(static_cast<TChar>(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace qarn
