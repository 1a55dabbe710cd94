/*
 * Both keys are plain slices of the name, which is not changed.
 */
#include "name_keys.h"

namespace qarn {

Text ExtensionKey(TextView name) {
  const std::size_t stop = name.find_last_of(kExtensionStops);
  // When the last stop is not a dot, any earlier dot is ignored.
  if (stop == TextView::npos || name[stop] != QARN_T('.')) return QARN_T("noExt");
  return Text(name.substr(stop + 1));
}

Text FirstCharacterKey(TextView name) { return Text(name.substr(0, FirstCharacterLength(name))); }

}  // namespace qarn
