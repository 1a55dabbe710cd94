// The one kind of error that ends an ordering run early. Front ends catch it
// at their outer layer and report it; nothing inside the engine does.
#pragma once

#include <exception>
#include <utility>

#include "text.h"

namespace qarn {

class RunError : public std::exception {
 public:
  /// `message` is the error's own text; `detail` says what was being done and
  /// to which file, with the system's reason, and may be empty.
  RunError(Text message, Text detail) : message_(std::move(message)), detail_(std::move(detail)) {}

  const Text& message() const { return message_; }
  const Text& detail() const { return detail_; }
  const char* what() const noexcept override { return "ordering run ended by an error"; }

 private:
  Text message_;
  Text detail_;
};

}  // namespace qarn
