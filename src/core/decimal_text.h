#pragma once

#include <charconv>
#include <string>

namespace tavisto {

/// Appends number in decimal straight into text: the long steps write a counter into their
/// status text once per item.
inline void appendDecimal(std::string& text, long long number) {
  char digits[24];
  text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

}  // namespace tavisto
