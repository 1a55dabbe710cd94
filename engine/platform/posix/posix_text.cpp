/*
 * Decodes UTF-8 at offset 0 to measure a name's first character.
 */
#include "text.h"
#include "utf8.h"

namespace qarn {

std::size_t FirstCharacterLength(TextView name) {
  if (name.empty()) return 0;
  return DecodeUtf8(name, 0).length;
}

}  // namespace qarn
