#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace tavisto {

/// Sets an environment variable (or unsets it, for nullptr) for a test and puts the old value
/// back.
class EnvironmentVariable {
 public:
  EnvironmentVariable(std::string name, const char* value) : m_name(std::move(name)) {
    if (const char* old = getenv(m_name.c_str())) m_old = old;
    set(value);
  }
  ~EnvironmentVariable() { set(m_old ? m_old->c_str() : nullptr); }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  void set(const char* value) {
    if (value != nullptr) {
      setenv(m_name.c_str(), value, 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }

  std::string m_name;
  std::optional<std::string> m_old;
};

}  // namespace tavisto
