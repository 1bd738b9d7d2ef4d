/*
 * Turns a hand-over message into one length-prefixed run of bytes and back. The writer checks the
 * strings and adds up the whole length before it builds anything; the reader checks the length and
 * the mark, then takes the strings off the front one by one. Both use the same validity checks and
 * the same limit, so what one writes the other accepts.
 */
#include "core/hand_over_message.h"

#include <cstdint>

namespace tavisto {

namespace {

constexpr std::string_view kMark = "TVHO";

void appendNumber(std::string& bytes, std::size_t number) {
  // Lowest byte first: 260 becomes 04 01 00 00. Only the low 32 bits are written, which is enough
  // because encodeHandOver() refuses messages over kHandOverLimit first.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((number >> shift) & 0xFF));
}

// Takes a 4-byte number off the front of the bytes; nothing when fewer are left.
std::optional<std::size_t> takeNumber(std::string_view& bytes) {
  if (bytes.size() < 4) return std::nullopt;
  std::uint32_t number = 0;
  // Starts at the highest byte, which comes last. The cast to unsigned char keeps a byte of 0x80
  // or more from being sign-extended over the bits around it.
  for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  bytes.remove_prefix(4);
  return number;
}

bool isValidToken(std::string_view token) { return token.find('\0') == std::string_view::npos; }

bool isValidPath(std::string_view path) {
  return !path.empty() && path.front() == '/' && path.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> encodeHandOver(const HandOverMessage& message) {
  if (!isValidToken(message.activationToken)) return std::nullopt;
  // The two fours are the string count and the token's length. A token "t" with the path "/a"
  // gives 16 + 1 + 4 + 2 = 23 bytes, and the prefix then says 19.
  std::size_t length = kHandOverPrefix + kMark.size() + 4 + 4 + message.activationToken.size();
  for (const std::string& path : message.paths) {
    if (!isValidPath(path)) return std::nullopt;
    length += 4 + path.size();
    if (length > kHandOverLimit) return std::nullopt;
  }
  // Needed for a message without paths, where the loop never compares the length with the limit.
  if (length > kHandOverLimit) return std::nullopt;
  std::string bytes;
  bytes.reserve(length);
  appendNumber(bytes, length - kHandOverPrefix);
  bytes += kMark;
  appendNumber(bytes, message.paths.size() + 1);
  appendNumber(bytes, message.activationToken.size());
  bytes += message.activationToken;
  for (const std::string& path : message.paths) {
    appendNumber(bytes, path.size());
    bytes += path;
  }
  return bytes;
}

std::optional<std::size_t> handOverLength(std::string_view firstBytes) {
  const std::optional<std::size_t> rest = takeNumber(firstBytes);
  if (!rest) return std::nullopt;
  return kHandOverPrefix + *rest;
}

std::optional<HandOverMessage> decodeHandOver(std::string_view bytes) {
  const std::optional<std::size_t> length = handOverLength(bytes);
  if (!length || *length > kHandOverLimit || *length != bytes.size()) return std::nullopt;
  bytes.remove_prefix(kHandOverPrefix);
  if (bytes.substr(0, kMark.size()) != kMark) return std::nullopt;
  bytes.remove_prefix(kMark.size());
  const std::optional<std::size_t> count = takeNumber(bytes);
  // Every string takes at least its 4-byte length: a count beyond that is a lie.
  if (!count || *count == 0 || *count > bytes.size() / 4) return std::nullopt;
  HandOverMessage message;
  // The count is already bounded by the bytes at hand, so a false one cannot ask for a huge
  // reservation here.
  message.paths.reserve(*count - 1);
  for (std::size_t i = 0; i < *count; ++i) {
    const std::optional<std::size_t> size = takeNumber(bytes);
    // This must come before the bytes are cut: substr() would quietly shorten the text, and
    // remove_prefix() must not go past the end.
    if (!size || *size > bytes.size()) return std::nullopt;
    const std::string_view text = bytes.substr(0, *size);
    bytes.remove_prefix(*size);
    if (i == 0) {
      if (!isValidToken(text)) return std::nullopt;
      message.activationToken = std::string(text);
    } else {
      if (!isValidPath(text)) return std::nullopt;
      message.paths.emplace_back(text);
    }
  }
  // Bytes left over mean that more was sent than the count tells of, even though the total length
  // agreed.
  if (!bytes.empty()) return std::nullopt;
  return message;
}

}  // namespace tavisto
