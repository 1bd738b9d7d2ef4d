/*
 * Checks a two-way mapping between file names as raw bytes and text that is valid UTF-8 on one
 * line. nameText writes each byte that is not part of valid UTF-8, and each line feed, carriage
 * return, tab and byte 26, as one code point from U+EF00 up; nameBytes turns those back. A name
 * that already holds such a code point cannot make the round trip, which holdsByteCodePoint
 * detects. The later tests cover text whose mapped bytes were replaced by U+FFFD, and a narrower
 * mapping for journal lines.
 */
#include "core/name_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tavisto {
namespace {

// The text of byte b standing for itself: U+EF00 + b in UTF-8.
std::string codePointOf(unsigned char b) {
  // U+EF00 is EE BC 80, with its low eight bits zero, so the byte's top two bits add to the second
  // byte and its low six to the third without a carry. Byte 0xE9 gives 0xBC + 3 and 0x80 + 0x29,
  // so EE BF A9, which is U+EFE9.
  return {'\xEE', static_cast<char>(0xBC + (b >> 6)), static_cast<char>(0x80 + (b & 0x3F))};
}

TEST(NameTextTest, EveryByteAlone) {
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string name(1, static_cast<char>(b));
    // A lone byte from 0x80 up is never valid UTF-8. The four control bytes are valid but are
    // mapped too, which is why the validity check on the name below splits at 0x80 and not on this
    // flag.
    const bool stands = b >= 0x80 || b == '\n' || b == '\r' || b == '\t' || b == 0x1A;
    const std::string text = nameText(name);
    EXPECT_EQ(text, stands ? codePointOf(static_cast<unsigned char>(b)) : name);
    EXPECT_EQ(nameBytes(text), name);
    EXPECT_TRUE(isValidUtf8(text));
    EXPECT_EQ(isValidUtf8(name), b < 0x80);
    EXPECT_FALSE(holdsByteCodePoint(name));
  }
}

TEST(NameTextTest, BytesAndTheirText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const std::string c3 = codePointOf(0xC3);
  // Some literals are split, as in "\xC3" "a", because a hex escape takes in every hex digit after
  // it: joined, the a would become part of the escape.
  const Case cases[] = {
      {"ascii", "a.txt", "a.txt"},
      {"empty", "", ""},
      {"two-byte character", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"three-byte characters", "写真.jpg", "写真.jpg"},
      {"four-byte character", "\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},
      {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"last before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"first after the surrogates", "\xEE\x80\x80", "\xEE\x80\x80"},
      {"just below the byte code points", "\xEE\xBB\xBF", "\xEE\xBB\xBF"},
      {"just above the byte code points", "\xEF\x80\x80", "\xEF\x80\x80"},
      {"replacement character", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"lf inside", "a\nb", "a" + codePointOf('\n') + "b"},
      {"cr lf", "\r\n", codePointOf('\r') + codePointOf('\n')},
      {"tab and byte 26", "\tx\x1a", codePointOf('\t') + "x" + codePointOf(0x1A)},
      {"other control bytes stay", "\x01\x1b\x7f", "\x01\x1b\x7f"},
      {"latin-1 inside utf-8", "caf\xE9 写", "caf" + codePointOf(0xE9) + " 写"},
      {"cut two-byte sequence at the end", "a\xC3", "a" + c3},
      {"cut two-byte sequence before ascii", "\xC3" "a", c3 + "a"},
      {"cut three-byte sequence", "\xE5\x86" "x", codePointOf(0xE5) + codePointOf(0x86) + "x"},
      {"cut four-byte sequence", "\xF0\x9F\x98", codePointOf(0xF0) + codePointOf(0x9F) + codePointOf(0x98)},
      {"lead byte before a lead byte", "\xC3\xC3\xA9", c3 + "\xC3\xA9"},
      {"lone continuation bytes", "\x80\xBF", codePointOf(0x80) + codePointOf(0xBF)},
      {"overlong slash", "\xC0\xAF", codePointOf(0xC0) + codePointOf(0xAF)},
      {"overlong two-byte lead C1", "\xC1\x81", codePointOf(0xC1) + codePointOf(0x81)},
      {"overlong three bytes", "\xE0\x80\xAF", codePointOf(0xE0) + codePointOf(0x80) + codePointOf(0xAF)},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF",
       codePointOf(0xF0) + codePointOf(0x8F) + codePointOf(0xBF) + codePointOf(0xBF)},
      {"encoded high surrogate", "\xED\xA0\x80", codePointOf(0xED) + codePointOf(0xA0) + codePointOf(0x80)},
      {"encoded low surrogate", "\xED\xBF\xBF", codePointOf(0xED) + codePointOf(0xBF) + codePointOf(0xBF)},
      {"above U+10FFFF", "\xF4\x90\x80\x80",
       codePointOf(0xF4) + codePointOf(0x90) + codePointOf(0x80) + codePointOf(0x80)},
      {"lead byte F5", "\xF5\x80", codePointOf(0xF5) + codePointOf(0x80)},
      {"byte FF", "\xFF\xFE", codePointOf(0xFF) + codePointOf(0xFE)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nameText(c.bytes), c.text);
    EXPECT_EQ(nameBytes(c.text), c.bytes);
    EXPECT_TRUE(isValidUtf8(c.text));
    // Bytes from 0x80 up stand as U+EF80..U+EFFF, whose text starts EE BE or EE BF.
    const bool standsForInvalidBytes =
        c.text.find("\xEE\xBE") != std::string::npos || c.text.find("\xEE\xBF") != std::string::npos;
    // Text with only mapped control bytes comes from a valid name: a line feed stands as EE BC 8A,
    // which neither search matches.
    EXPECT_EQ(isValidUtf8(c.bytes), !standsForInvalidBytes);
    EXPECT_FALSE(holdsByteCodePoint(c.bytes));
  }
}

// Such a code point is valid UTF-8, so nameText leaves it alone and its output looks the same as
// that for the single byte. nameBytes then makes it that byte, and the name is lost.
TEST(NameTextTest, NamesHoldingTheByteCodePointsCannotComeBack) {
  for (int b : {0x00, 0x0A, 0x41, 0xE9, 0xFF}) {
    SCOPED_TRACE(b);
    const std::string name = "x" + codePointOf(static_cast<unsigned char>(b)) + "y";
    EXPECT_TRUE(holdsByteCodePoint(name));
    EXPECT_EQ(nameText(name), name);
    EXPECT_NE(nameBytes(nameText(name)), name);
  }
  // After an invalid lead byte the code point is still one (0xEE starts a sequence anywhere).
  EXPECT_TRUE(holdsByteCodePoint("\xE5" + codePointOf(0x80)));
  EXPECT_FALSE(holdsByteCodePoint("\xEE\xBC"));
  // 0xC0 is no continuation byte (those are 0x80 to 0xBF), so three bytes starting EE BC are not
  // enough to make a code point.
  EXPECT_FALSE(holdsByteCodePoint("\xEE\xBC\xC0"));
}

TEST(NameTextTest, TypedByteCodePointsBecomeBytes) {
  // The slash is decoded although nameText leaves a plain slash as it is: nameBytes accepts more
  // code points than nameText writes.
  EXPECT_EQ(nameBytes("a" + codePointOf('/') + codePointOf(0x80)), "a/\x80");
  // Cut or unrelated sequences are kept as they are.
  EXPECT_EQ(nameBytes("\xEE\xBC"), "\xEE\xBC");
  // EE BB BF is U+EEFF, one below the range, and the last EE starts a sequence that never ends.
  EXPECT_EQ(nameBytes("\xEE\xBB\xBF\xEE"), "\xEE\xBB\xBF\xEE");
}

TEST(NameTextTest, RandomNamesMakeTheRoundTrip) {
  // The fixed seed makes a failure repeat on the same standard library; the distributions may give
  // other values on another one.
  std::mt19937 random(20261215);
  // Bytes are drawn from pieces that make every kind of sequence likely.
  const std::string pieces[] = {"a", ".", "/", "\n", "\r", "\t", "\x1a", "\xC3", "\xA9", "\xE5", "\x86",
                                "\x99", "\xF0", "\x9F", "\xED", "\xA0", "\xEE", "\xBC", "\xFF", "\x80",
                                "\xC3\xA9", "写", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"};
  // Both bounds are included, so the 24 pieces have indexes 0 to 23, and 24 is an extra value that
  // stands for a random byte. It must be tested before pieces is indexed.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces));
  std::uniform_int_distribution<int> length(0, 24);
  int refused = 0;
  for (int n = 0; n < 10000; ++n) {
    std::string name;
    for (int i = length(random); i > 0; --i) {
      const std::size_t k = pick(random);
      name += k == std::size(pieces) ? std::string(1, static_cast<char>(random() & 0xFF)) : pieces[k];
    }
    const std::string text = nameText(name);
    ASSERT_TRUE(isValidUtf8(text)) << testing::PrintToString(name);
    ASSERT_EQ(text.find_first_of("\n\r\t\x1a"), std::string::npos) << testing::PrintToString(name);
    // Pieces can join into a byte code point, as EE, BC and 80 do. The text of such a name must
    // still be valid and free of the four control bytes, but the round trip is not expected.
    if (holdsByteCodePoint(name)) {
      ++refused;
      continue;
    }
    ASSERT_EQ(nameBytes(text), name);
    // Text exactly as nameText wrote it counts as a match too, not only text with replacements in
    // it.
    ASSERT_TRUE(isDamagedNameText(text, name));
  }
  // At least one name must have taken the refused branch, and more than 9000 of the 10000 must
  // have gone through the round trip, or the loop would prove little.
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, 1000);
}

// A run of n invalid bytes may show as one to n U+FFFD, since programs differ in how many they
// write: three bytes match one, two or three, but not none or four. Everything else must be as
// nameText writes it. A U+FFFD that belongs to the name needs one of its own, so FF FE before it
// matches three in the text but not one.
TEST(NameTextTest, TextThatAnEditorDamaged) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
    bool damaged;
  };
  const Case cases[] = {
      {"as written", "caf\xE9", "caf" + codePointOf(0xE9), true},
      {"one byte, one replacement", "caf\xE9.txt", "caf" + fffd + ".txt", true},
      {"run of three as one", "a\xFF\xFE\xFD" "b", "a" + fffd + "b", true},
      {"run of three as two", "a\xFF\xFE\xFD" "b", "a" + fffd + fffd + "b", true},
      {"run of three as three", "a\xFF\xFE\xFD" "b", "a" + fffd + fffd + fffd + "b", true},
      {"run of three as four", "a\xFF\xFE\xFD" "b", "a" + fffd + fffd + fffd + fffd + "b", false},
      {"run of three as none", "a\xFF\xFE\xFD" "b", "ab", false},
      {"cut sequence as one", "\xE5\x86" "x", fffd + "x", true},
      {"two runs, one kept", "\xFF" "a\xFE", codePointOf(0xFF) + "a" + fffd, true},
      {"a run before a typed-in replacement", "\xFF\xFE" + fffd, fffd + fffd + fffd, true},
      {"a run before a typed-in replacement, too few", "\xFF\xFE" + fffd, fffd, false},
      {"lf kept mapped", "a\nb\xE9", "a" + codePointOf('\n') + "b" + fffd, true},
      {"lf is no invalid byte", "a\nb", "a" + fffd + "b", false},
      {"other text changed too", "caf\xE9.txt", "caf" + fffd + ".doc", false},
      {"a replacement where valid text stood", "caf\xC3\xA9", "caf" + fffd, false},
      {"a replacement typed elsewhere", "caf\xE9", "caf" + fffd + fffd, false},
      {"longer text", "\xE9", fffd + "x", false},
  };
  for (const auto& c : cases) {
    // The text goes first and the name's bytes second, the reverse of the order in Case; both are
    // strings, so a swap would still compile.
    EXPECT_EQ(isDamagedNameText(c.text, c.bytes), c.damaged) << c.name;
  }
}

// Only line feed, carriage return and byte 26 are mapped here. Tabs and invalid bytes stay raw, so
// a journal line need not be valid UTF-8.
TEST(NameTextTest, UndoLinesStandForLineBreaksAndTheEndMarkOnly) {
  struct Case {
    const char* name;
    std::string path;
    std::string line;
  };
  const Case cases[] = {
      {"plain", "/p/a.txt", "/p/a.txt"},
      {"invalid bytes and tabs stay", "/p/\xFF\t\xE9", "/p/\xFF\t\xE9"},
      {"lf", "/p/a\nb", "/p/a" + codePointOf('\n') + "b"},
      {"cr and byte 26", "/p\r/\x1a", "/p" + codePointOf('\r') + "/" + codePointOf(0x1A)},
      {"other byte code points stay", "/p/" + codePointOf(0xE9), "/p/" + codePointOf(0xE9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Text already in the line shows that appendJournalText adds to it and does not overwrite it.
    std::string line = "kept";
    appendJournalText(line, c.path);
    EXPECT_EQ(line, "kept" + c.line);
    // toJournalPath changes its argument in place, so the line is set again without the prefix.
    line = c.line;
    toJournalPath(line);
    EXPECT_EQ(line, c.path);
    EXPECT_FALSE(holdsJournalCodePoint(c.path));
  }
  // A path that already holds one of these three would come back with the raw byte in its place.
  // The tab's code point, checked last, is no such case, because toJournalPath leaves it alone.
  for (int b : {0x0A, 0x0D, 0x1A}) {
    EXPECT_TRUE(holdsJournalCodePoint("/p/" + codePointOf(static_cast<unsigned char>(b)))) << b;
  }
  EXPECT_FALSE(holdsJournalCodePoint("/p/" + codePointOf('\t')));
}

}  // namespace
}  // namespace tavisto
