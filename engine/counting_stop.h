// A stop for tests: asks the run (or the undo) to stop once it has been asked
// a given number of times.
#pragma once

#include "order.h"

namespace qarn {

class CountingStop final : public RunStop {
 public:
  explicit CountingStop(int stopAfter) : stopAfter_(stopAfter) {}
  bool StopRequested() override { return ++asked_ > stopAfter_; }

 private:
  int stopAfter_;
  int asked_ = 0;
};

}  // namespace qarn
