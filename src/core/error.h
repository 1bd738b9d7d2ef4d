#pragma once

#include <stdexcept>
#include <string>

namespace tavisto {

/// An error that ends the operation in which it was raised. It carries the message that the
/// error box shows; handlers catch it at their edge. Nothing done before it is undone.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

/// The message for an operation that ran out of memory, in the user's language.
std::string outOfMemoryText();

}  // namespace tavisto
