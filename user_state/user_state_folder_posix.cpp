/*
 * Picks the first variable holding an absolute path and appends a fixed suffix, without creating
 * or checking the folder.
 */
#include <cstdlib>

#include "user_state_folder.h"

namespace qarn {

Text StateFolderFrom(const VariableLookup& variable) {
  const std::optional<Text> state = variable("XDG_STATE_HOME");
  // A relative value such as "state" falls through to HOME.
  if (state && !state->empty() && (*state)[0] == '/') return *state + "/quarrin";
  const std::optional<Text> home = variable("HOME");
  if (home && !home->empty() && (*home)[0] == '/') return *home + "/.local/state/quarrin";
  return {};
}

Text UserStateFolder() {
  return StateFolderFrom([](const char* name) -> std::optional<Text> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return Text(value);
  });
}

}  // namespace qarn
