// Outcome of an operation of the settings files or the context-menu store.
#pragma once

#include <utility>

#include "text.h"

namespace qarn::gui {

/// Success, or a failure with a description in one shape,
/// "operation(path): the system's reason", or a message of the program's own.
struct Result {
  Text error;

  bool ok() const { return error.empty(); }
  static Result Success() { return {}; }
  static Result Failure(Text error) { return {std::move(error)}; }
};

}  // namespace qarn::gui
