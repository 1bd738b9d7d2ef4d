#pragma once

#include <new>
#include <optional>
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

/// Runs the step and returns the message that ends it: an Error's own, or outOfMemoryText()
/// when memory ran out; nothing when the step ran to its end. Other exceptions pass through.
template <typename Step>
std::optional<std::string> failureOf(Step&& step) {
  try {
    step();
  } catch (const Error& error) {
    return std::string(error.what());
  } catch (const std::bad_alloc&) {
    return outOfMemoryText();
  }
  return std::nullopt;
}

}  // namespace tavisto
