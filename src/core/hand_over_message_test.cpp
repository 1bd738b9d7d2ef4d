/*
 * Checks the hand-over format from both sides. Messages go through the writer and the reader and
 * must come back equal; others are built by number() and framed(), so that they can break the
 * layout in ways the writer would not. The remaining tests cut a good message at each length and
 * try the writer at its limit.
 */
#include "core/hand_over_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavisto {
namespace {

std::string number(std::size_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  return bytes;
}

// A message put together by hand from its strings, so that the reader is checked against the
// layout rather than against the writer.
std::string framed(const std::vector<std::string>& strings, std::size_t count) {
  // The count is written as given, not taken from the strings, so that a test can make the two
  // disagree.
  std::string body = "TVHO" + number(count);
  for (const std::string& text : strings) body += number(text.size()) + text;
  return number(body.size()) + body;
}

TEST(HandOverMessageTest, MessagesComeBackAsTheyWereSent) {
  const struct {
    const char* name;
    HandOverMessage message;
  } cases[] = {
      {"no paths, no token (a start without arguments)", {"", {}}},
      {"paths and a token", {"kwin-42_TIME0", {"/home/u/a.txt", "/home/u/folder/"}}},
      {"names that are not text", {"", {"/x/\xff\xfe", "/x/line\nbreak", "/x/cr\r", "/"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> bytes = encodeHandOver(c.message);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(handOverLength(*bytes), bytes->size());
    EXPECT_EQ(decodeHandOver(*bytes), c.message);
  }
  // The layout is fixed: a copy built elsewhere reads it.
  EXPECT_EQ(encodeHandOver({"t", {"/a"}}), framed({"t", "/a"}, 2));
}

TEST(HandOverMessageTest, EveryCutOfAMessageIsRefused) {
  const std::string bytes = *encodeHandOver({"token", {"/home/u/a.txt", "/home/u/b", "/"}});
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(decodeHandOver(std::string_view(bytes).substr(0, length)).has_value()) << length;
    // From the fourth byte on the full length can be told, although decodeHandOver() still refuses
    // the message until all of it is there.
    EXPECT_EQ(handOverLength(std::string_view(bytes).substr(0, length)).has_value(), length >= kHandOverPrefix)
        << length;
  }
  EXPECT_FALSE(decodeHandOver(bytes + "x").has_value()) << "a byte beyond the message";
}

TEST(HandOverMessageTest, BadMessagesAreRefused) {
  const std::string good = framed({"", "/a"}, 2);
  std::string wrongMark = good;
  // Index 4 is the first byte of the mark, right after the length prefix.
  wrongMark[4] = 'X';
  std::string lengthTooLong = good;
  // The prefix has its lowest byte first, so this raises the stated length from 18 to 19 while 18
  // bytes follow it.
  lengthTooLong[0] = static_cast<char>(lengthTooLong[0] + 1);
  // The prefix agrees with the bytes that follow; the message is refused because the prefix itself
  // takes the whole to 4 bytes over the limit.
  const std::string overLimit = number(kHandOverLimit) + std::string(kHandOverLimit, 'x');
  // Apart from the fault named, a case keeps its frame consistent, so that the intended check is
  // reached. With a count of 3 for two strings, 10 bytes follow the count, room for at most 10 / 4
  // = 2 strings, so the count is refused at once. In the case of the overlong string length, the
  // 12 stated bytes are really there: mark, count and string length.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"a wrong mark", wrongMark},
      {"a length beyond the bytes", lengthTooLong},
      {"over the limit", overLimit},
      {"no token", framed({}, 0)},
      {"more strings counted than sent", framed({"", "/a"}, 3)},
      {"fewer strings counted than sent", framed({"", "/a", "/b"}, 2)},
      {"a count near 2^32", framed({"", "/a"}, 0xFFFFFFFFu)},
      {"a string length beyond the message", number(12) + "TVHO" + number(1) + number(0x7FFFFFFF)},
      {"a NUL inside a path", framed({"", std::string("/a\0b", 4)}, 2)},
      {"a NUL inside the token", framed({std::string("t\0", 2), "/a"}, 2)},
      {"a relative path", framed({"", "a.txt"}, 2)},
      {"an empty path", framed({"", ""}, 2)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(decodeHandOver(c.bytes).has_value()) << c.name;
  }
}

TEST(HandOverMessageTest, WhatCannotBeSentIsNotEncoded) {
  const std::string longPath = "/" + std::string(kHandOverLimit, 'p');
  // 1048 paths of 1000 bytes make 1048000 bytes, which is still under the limit of 1048576. Their
  // 4-byte lengths add 4192 and take the message over it, so this case fails if those are not
  // counted.
  std::vector<std::string> manyPaths(kHandOverLimit / 1000, "/" + std::string(999, 'p'));
  const struct {
    const char* name;
    HandOverMessage message;
  } cases[] = {
      {"a path over the limit", {"", {longPath}}},
      {"paths over the limit together", {"", manyPaths}},
      {"a relative path", {"", {"a.txt"}}},
      {"a NUL inside a path", {"", {std::string("/a\0b", 4)}}},
      {"a NUL inside the token", {std::string("t\0", 2), {"/a"}}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(encodeHandOver(c.message).has_value()) << c.name;
  }
  // The longest message that fits is sent.
  const std::size_t room = kHandOverLimit - (kHandOverPrefix + 4 + 4 + 4 + 4);
  // The 20 bytes taken off the limit are the prefix, the mark, the count and the lengths of the
  // empty token and the path. With its slash this path is exactly room bytes long; the next one is
  // a byte longer and must be refused.
  EXPECT_TRUE(encodeHandOver({"", {"/" + std::string(room - 1, 'p')}}).has_value());
  EXPECT_FALSE(encodeHandOver({"", {"/" + std::string(room, 'p')}}).has_value());
}

}  // namespace
}  // namespace tavisto
