#pragma once

#include <stdlib.h>

#include "platform/testing/environment_variable.h"

namespace tavisto {

/// Sets DISPLAY (or unsets it, for nullptr) for a test and puts the old value back.
class DisplayVariable : public EnvironmentVariable {
 public:
  explicit DisplayVariable(const char* value) : EnvironmentVariable("DISPLAY", value) {}

  /// The display that ./test starts for X11 tests (TAVISTO_TEST_DISPLAY), or nullptr.
  static const char* testDisplay() {
    const char* display = getenv("TAVISTO_TEST_DISPLAY");
    return display != nullptr && *display != '\0' ? display : nullptr;
  }
};

}  // namespace tavisto
