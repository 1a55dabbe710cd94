// A date-taken reader for tests: the dates it is given, by path.
#pragma once

#include <map>
#include <vector>

#include "taken_date.h"

namespace qarn {

class FakeTakenDateReader final : public TakenDateReader {
 public:
  std::map<Text, TakenTime> dates;
  std::vector<Text> asked;

  std::optional<TakenTime> TakenDate(const Text& path) override {
    asked.push_back(path);
    const auto found = dates.find(path);
    if (found == dates.end()) return std::nullopt;
    return found->second;
  }
};

}  // namespace qarn
