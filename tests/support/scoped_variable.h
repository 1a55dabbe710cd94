// An environment variable set for a test's lifetime, and put back as it was:
// the engine's tests that must change what the C library reads (TZ, the
// locale's variables) do it through this, not by reading the environment.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace qarn::testing {

class ScopedVariable {
 public:
  /// Sets `name` to `value`; a null `value` unsets it.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (before_) {
      setenv(name_.c_str(), before_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace qarn::testing
