#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace tavisto {

/// Sets DISPLAY (or unsets it, for nullptr) for a test and puts the old value back.
class DisplayVariable {
 public:
  explicit DisplayVariable(const char* value) {
    if (const char* old = getenv("DISPLAY")) m_old = old;
    if (value != nullptr) {
      setenv("DISPLAY", value, 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  ~DisplayVariable() {
    if (m_old) {
      setenv("DISPLAY", m_old->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  DisplayVariable(const DisplayVariable&) = delete;
  DisplayVariable& operator=(const DisplayVariable&) = delete;

  /// The display that ./test starts for X11 tests (TAVISTO_TEST_DISPLAY), or nullptr.
  static const char* testDisplay() {
    const char* display = getenv("TAVISTO_TEST_DISPLAY");
    return display != nullptr && *display != '\0' ? display : nullptr;
  }

 private:
  std::optional<std::string> m_old;
};

}  // namespace tavisto
