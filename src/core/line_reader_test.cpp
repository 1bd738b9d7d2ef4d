/*
 * Feeds LineReader files held in memory and compares the lines, flags, counts and error numbers it
 * gives with expected ones. StringInput stands in for the file and decides how much a read gives
 * and where reading fails; readAll() drains a fresh reader for the tests that need no options. The
 * tables of cases are run again at several block sizes, down to one byte, so that a break, a byte
 * 26 or a NUL also falls on the edge of a block, where the reader must carry its state over.
 * Reader options are set before the first next(), since a block already loaded is not examined
 * again.
 */
#include "core/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/file_system.h"

namespace tavisto {
namespace {

// Keeps its own copy of the bytes, so a test may pass a temporary. A failAt below zero means that
// no read fails.
class StringInput : public InputFile {
 public:
  /// Reads give at most chunk bytes each; from failAt on they fail.
  explicit StringInput(std::string bytes, int failAt = -1, std::size_t chunk = std::string::npos)
      : m_bytes(std::move(bytes)), m_failAt(failAt), m_chunk(chunk) {}
  long long read(char* buffer, std::size_t size) override {
    // The position is checked only as a read starts: a read begun before failAt may run past it,
    // and the next one fails. The error number comes back negated, so the reader's error() gives
    // 5.
    if (m_failAt >= 0 && m_position >= static_cast<std::size_t>(m_failAt)) return -5;
    // With all bytes handed out the count is 0, which the reader takes for the end of the file.
    std::size_t count = std::min({size, m_chunk, m_bytes.size() - m_position});
    std::memcpy(buffer, m_bytes.data() + m_position, count);
    m_position += count;
    return static_cast<long long>(count);
  }
  long long size() const override { return static_cast<long long>(m_bytes.size()); }
  // How many bytes the reader has taken, which shows whether it stopped early.
  std::size_t position() const { return m_position; }

 private:
  std::string m_bytes;
  int m_failAt;
  std::size_t m_chunk;
  std::size_t m_position = 0;
};

// The error check keeps a failed read, which also ends the loop, from passing for the end of the
// file.
std::vector<std::string> readAll(const std::string& bytes, std::size_t blockSize) {
  StringInput input(bytes);
  LineReader reader(input, blockSize);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  EXPECT_EQ(reader.error(), 0);
  return lines;
}

struct LineCase {
  const char* name;
  // A std::string rather than a C string, so that a case can hold NUL bytes by giving its length.
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(LineReaderTest, FollowsTheTextFileRules) {
  const LineCase cases[] = {
      {"empty file", "", {}},
      {"crlf", "a\r\nbb\r\n", {"a", "bb"}},
      {"lf", "a\nbb\n", {"a", "bb"}},
      {"no final break", "a\r\nbb", {"a", "bb"}},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"lone cr is dropped", "a\rb\r\nc\r", {"ab", "c"}},
      {"cr cr lf", "a\r\r\n", {"a"}},
      {"byte 26 at a line start ends the file", "a\r\n\x1a" "b\r\nc\r\n", {"a"}},
      {"byte 26 inside a line ends its text", "ab\x1a" "cd\r\nef\r\n", {"ab", "ef"}},
      {"byte 26 first in the file", "\x1a" "abc", {}},
      {"tabs are kept", "a\tb\n", {"a\tb"}},
      {"nul and high bytes", std::string("a\0b\xff\n", 5), {std::string("a\0b\xff", 4)}},
  };
  for (const auto& c : cases) {
    // At block 1 the CR and LF of one break arrive in separate fills; at 65536 each of these files
    // fits in one.
    for (std::size_t block : {1u, 2u, 3u, 65536u}) {
      EXPECT_EQ(readAll(c.bytes, block), c.lines) << c.name << ", block " << block;
    }
  }
}

TEST(LineReaderTest, LinesHaveNoLengthLimit) {
  // At 4096 bytes a block, the line is put together from 74 blocks.
  std::string longLine(300000, 'x');
  auto lines = readAll(longLine + "\r\nshort", 4096);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], longLine);
  EXPECT_EQ(lines[1], "short");
}

TEST(LineReaderTest, ALineOverTheLimitStopsTheReadingSoon) {
  // CRs do not count, nor does what follows a byte 26 in a line: neither is part of the text.
  const std::string head = "abcd\r\nab\r\rcd\nabcd\x1a" "efgh\n";
  for (std::size_t block : {1u, 3u, 65536u}) {
    SCOPED_TRACE(block);
    StringInput input(head + std::string(1 << 20, 'x') + "\nnever");
    LineReader reader(input, block);
    // "ab\r\rcd" shows the order that matters: at block 1 the text held reaches 5 bytes with
    // "ab\r\rc", and only dropping the CRs before judging the length brings it back to 3.
    reader.limitLineLength(4);
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line)) lines.push_back(line);
    EXPECT_TRUE(reader.tooLong());
    EXPECT_EQ(reader.error(), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"abcd", "abcd", "abcd"}));
    // The fifth x is the first byte over the limit, and the block holding it may run on a little.
    // At block 1 that is 23 + 5 = 28 bytes taken against a bound of 30, whereas reading on to the
    // break would take over a million.
    EXPECT_LE(input.position(), head.size() + 5 + 2 * block);
    EXPECT_FALSE(reader.next(line));
  }
}

TEST(LineReaderTest, AFailedReadEndsWithItsError) {
  // Blocks of 4 start at 0 and 4, and the read at 8 fails. By then "two" is wholly in the buffer,
  // but its break is not, so the line is withheld rather than given as a last line.
  StringInput input("one\r\ntwo\r\nthree\r\n", 6);
  LineReader reader(input, 4);
  std::string line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "one");
  EXPECT_FALSE(reader.next(line));
  EXPECT_EQ(reader.error(), 5);
}

TEST(LineReaderTest, EveryTruncatedPrefixReads) {
  const std::string valid = "a.txt\r\n/x/y/b c.txt\r\n\tt\rab\x1a z\r\n\r\nlast";
  const auto full = readAll(valid, 3);
  // The five are "a.txt", "/x/y/b c.txt", "\ttab" (its CR dropped, its text ended by the byte 26),
  // an empty line and "last".
  ASSERT_EQ(full.size(), 5u);
  for (std::size_t size = 0; size <= valid.size(); ++size) {
    auto lines = readAll(valid.substr(0, size), 3);
    // Fatal, because the loop below indexes full by the positions in lines.
    ASSERT_LE(lines.size(), full.size()) << size;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bool last = i + 1 == lines.size();
      if (last) {
        // Only the last line may be cut short, and it must be a beginning of the full one; a line
        // longer than the full one compares unequal too.
        EXPECT_EQ(full[i].compare(0, lines[i].size(), lines[i]), 0) << size;
      } else {
        EXPECT_EQ(lines[i], full[i]) << size;
      }
    }
  }
}

// Told so, the reader ends the file at its first NUL: the text before it after the last break
// is a last line that did not end.
TEST(LineReaderTest, ANulEndsTheFileWhenAsked) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    bool lastEnded;
  };
  const Case cases[] = {
      {"NULs after the lines", std::string("a\r\nbb\r\n\0\0\0", 10), {"a", "bb"}, true},
      {"a NUL in a line", std::string("a\r\nb\0b\r\nc\r\n", 11), {"a", "b"}, false},
      {"a NUL first", std::string("\0a\r\n", 4), {}, true},
      {"a NUL after a CR", std::string("a\r\0\n", 4), {"a"}, false},
  };
  for (const Case& c : cases) {
    for (std::size_t block : {1u, 2u, 3u, 65536u}) {
      SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(block));
      StringInput input(c.bytes);
      LineReader reader(input, block);
      reader.stopAtNul();
      std::vector<std::string> lines;
      std::string line;
      // Stays true when no line is given, as in the case that starts with a NUL.
      bool lastEnded = true;
      while (reader.next(line)) {
        lines.push_back(line);
        lastEnded = reader.lineEnded();
      }
      EXPECT_EQ(lines, c.lines);
      EXPECT_EQ(lastEnded, c.lastEnded);
      EXPECT_EQ(reader.error(), 0);
    }
  }
}

// Whether each line ended at its break: only text after the last break did not.
TEST(LineReaderTest, TellsWhetherALineEndedAtItsBreak) {
  struct Case {
    const char* name;
    std::string bytes;
    // One entry for each line given, so comparing the whole list also checks how many lines there
    // were.
    std::vector<bool> ended;
  };
  const Case cases[] = {
      {"all ended", "a\r\nb\n", {true, true}},
      {"last cut short", "a\r\nb", {true, false}},
      {"last cut after its CR", "a\r\nb\r", {true, false}},
      {"an end mark starts a line", "a\n\x1a b\n", {true}},
      {"an end mark inside a line", "a\x1a b\n", {true}},
      {"an end mark inside the last line", "a\x1a b", {false}},
  };
  for (const Case& c : cases) {
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(blockSize));
      StringInput input(c.bytes);
      LineReader reader(input, blockSize);
      std::vector<bool> ended;
      std::string line;
      while (reader.next(line)) ended.push_back(reader.lineEnded());
      EXPECT_EQ(ended, c.ended);
    }
  }
}

// Told so, the reader takes one UTF-8 byte-order mark at the start of the file for no part of
// the first line, whatever sizes the reads come in.
TEST(LineReaderTest, SkipsOneByteOrderMarkAtTheStartWhenAsked) {
  // Spelled out here instead of using kByteOrderMark, so that a change to that constant makes
  // these cases fail.
  const std::string mark = "\xEF\xBB\xBF";
  const LineCase cases[] = {
      {"a mark before the first line", mark + "a\r\nb\r\n", {"a", "b"}},
      {"one mark only", mark + mark + "a\n", {mark + "a"}},
      {"a mark alone", mark, {}},
      {"a mark and an empty line", mark + "\r\n", {""}},
      {"a mark before byte 26", mark + "\x1a" "a\n", {}},
      {"a mark in a later line", "a\n" + mark + "b", {"a", mark + "b"}},
      {"the start of a mark", "\xEF\xBB" "a\n", {"\xEF\xBB" "a"}},
      {"no mark", "ab", {"ab"}},
  };
  for (const LineCase& c : cases) {
    // Reads of 1 or 2 bytes split the mark, so the reader has to gather three bytes before it can
    // judge them. Block 1 is too small for that until skipByteOrderMark() enlarges the buffer.
    for (std::size_t chunk : {1u, 2u, 4u, 65536u}) {
      for (std::size_t block : {1u, 5u, 65536u}) {
        SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunk) + ", block " + std::to_string(block));
        StringInput input(c.bytes, -1, chunk);
        LineReader reader(input, block);
        reader.skipByteOrderMark();
        std::vector<std::string> lines;
        std::string line;
        while (reader.next(line)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(reader.error(), 0);
      }
    }
  }
  // Not told, the mark is text.
  EXPECT_EQ(readAll(mark + "a\n", 65536), (std::vector<std::string>{mark + "a"}));
}

// The lines left are counted by the rules next() follows, after any number of lines read, and
// the bytes passed are told.
TEST(LineReaderTest, CountsTheLinesLeftAsNextWouldGiveThem) {
  const std::vector<std::string> files = {
      "",         "\n\n\n",  "a\r\nb\r\n", "a\nb",          "a\n\x1a" "b\nc\n", "a\x1a" "\nb\n",
      "\x1a" "a\n", "a\r",      "\r\n\r",   "ab\x1a\x1a\n\x1a", std::string(70000, '\n') + "x"};
  for (const std::string& file : files) {
    const std::vector<std::string> all = readAll(file, 65536);
    // A set, because for short files these counts coincide: a file of one line gives just 0 and 1.
    const std::set<std::size_t> reads = {0, std::min<std::size_t>(1, all.size()), all.size() / 2, all.size()};
    for (const std::size_t read : reads) {
      for (std::size_t block : {1u, 2u, 65536u}) {
        // Printed with escapes and cut to 20 bytes, as the files hold control characters and one
        // is 70001 bytes long.
        SCOPED_TRACE(testing::PrintToString(file.substr(0, 20)) + ", after " + std::to_string(read) + ", block " +
                     std::to_string(block));
        StringInput input(file);
        LineReader reader(input, block);
        std::string line;
        for (std::size_t i = 0; i < read; ++i) ASSERT_TRUE(reader.next(line));
        // countRest() adds to this value, so it has to start at 0.
        long long bytes = 0;
        EXPECT_EQ(reader.countRest(bytes), static_cast<long long>(all.size() - read));
        // The bytes from the start of the first line left to the end, or to a byte 26 that
        // starts a line.
        std::size_t start = 0;
        // Steps past one break for each line read. Where none is left, min() turns npos into the
        // last index, so start becomes the file's size: for "a\nb" it goes 0, 2, 3. An empty file
        // has no lines to read and never gets here.
        for (std::size_t i = 0; i < read; ++i) start = std::min(file.find('\n', start), file.size() - 1) + 1;
        std::size_t end = start;
        while (end < file.size() && !(file[end] == '\x1a' && (end == 0 || file[end - 1] == '\n'))) ++end;
        EXPECT_EQ(bytes, static_cast<long long>(end - start));
        EXPECT_FALSE(reader.next(line));
        EXPECT_EQ(reader.error(), 0);
      }
    }
  }
}

TEST(LineReaderTest, ACountStoppedByAFailedReadTellsItsError) {
  // Three reads give the first 12 bytes, up to "th", and the fourth fails. After "one" is read,
  // only the break of "two" is counted; "th" is not, since a failed read leaves open whether the
  // line went on.
  StringInput input("one\r\ntwo\r\nthree\r\nfour", 12);
  LineReader reader(input, 4);
  std::string line;
  ASSERT_TRUE(reader.next(line));
  long long bytes = 0;
  EXPECT_EQ(reader.countRest(bytes), 1);
  EXPECT_EQ(reader.error(), 5);
}

}  // namespace
}  // namespace tavisto
