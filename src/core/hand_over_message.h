#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavisto {

/// What a second start hands to the copy that runs: its paths, made absolute in its own
/// working folder, and the activation token its launcher gave it (empty when none).
struct HandOverMessage {
  std::string activationToken;
  std::vector<std::string> paths;

  bool operator==(const HandOverMessage&) const = default;
};

/// The longest message, its length prefix included.
inline constexpr std::size_t kHandOverLimit = std::size_t{1} << 20;
/// The length of the prefix that tells the length of the rest.
inline constexpr std::size_t kHandOverPrefix = 4;

// The message as bytes: a 4-byte little-endian length of the rest, then the mark "TVHO", a
// 4-byte count of byte strings, and each string as a 4-byte length and its bytes; the first
// string is the token, the others are the paths.

/// The message as bytes; nothing when it would be longer than kHandOverLimit, or when a path
/// is not absolute or holds a NUL byte, or the token holds one.
std::optional<std::string> encodeHandOver(const HandOverMessage& message);

/// The whole length (prefix included) of the message whose first bytes are given; nothing
/// while fewer than kHandOverPrefix bytes are known. A length over kHandOverLimit is returned
/// as it is, for the reader to refuse.
std::optional<std::size_t> handOverLength(std::string_view firstBytes);

/// The message the bytes hold; nothing when they are not exactly one whole message within
/// kHandOverLimit (cut short, longer than they say, a wrong mark), or a path is not absolute
/// or holds a NUL byte, or the token holds one.
std::optional<HandOverMessage> decodeHandOver(std::string_view bytes);

}  // namespace tavisto
