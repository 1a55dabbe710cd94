// The files mask, as a run and both windows' folder lists apply it: "*"
// matches any run of characters (the empty run included), "?" any one
// character, every other character itself without regard to letter case;
// "*.*" matches every name, one without a dot included; an empty mask matches
// nothing. Characters are those of the platform's names (folded_text.h):
// UTF-8 on Linux, where a byte that is not valid UTF-8 matches only itself,
// UTF-16 on Windows. The same rules on both, rather than the Windows search's
// own, which also matches a name's 8.3 short form.
#pragma once

#include <cstdint>
#include <vector>

#include "text.h"

namespace qarn {

class Mask {
 public:
  explicit Mask(TextView mask);

  bool Matches(TextView name) const;

 private:
  enum class Kind { Everything, Nothing, Pattern };
  Kind kind_;
  std::vector<std::uint32_t> units_;
};

}  // namespace qarn
