// Wildcard masks on Linux, where the platform has no rules of its own:
// "*" matches any run of characters (the empty run included), "?" any one
// character, every other character itself without regard to letter case;
// "*.*" matches every name, one without a dot included. Characters are UTF-8
// code points; a byte that is not valid UTF-8 matches only itself.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qarn {

class Mask {
 public:
  explicit Mask(std::string_view mask);

  bool Matches(std::string_view name) const;

 private:
  enum class Kind { Everything, Nothing, Pattern };
  Kind kind_;
  std::vector<std::uint32_t> units_;
};

}  // namespace qarn
