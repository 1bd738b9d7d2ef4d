#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tavisto {

class InputFile;

/// U+FEFF in UTF-8, which an editor may put at the start of a text file as a byte-order mark.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// Reads the lines of a text file by the program's rules, in large blocks:
/// a line ends at LF, and a CR right before it belongs to the break; any other CR is dropped;
/// a byte 26 at the start of a line ends the file, inside a line it ends the line's text;
/// text after the last break is a last line; lines have no length limit unless one is set.
class LineReader {
 public:
  explicit LineReader(InputFile& file, std::size_t blockSize = 1 << 16);

  /// From now on a line whose text is longer than maxLength bytes stops the reading: next()
  /// gives false and tooLong() true, having held no more than maxLength and a block of it.
  void limitLineLength(std::size_t maxLength) { m_maxLength = maxLength; }

  /// From now on a NUL byte ends the file: the text before it after the last break is a last
  /// line that did not end (a file reserved ahead and cut short holds NULs after its text).
  void stopAtNul() { m_stopAtNul = true; }

  /// Before the first read: a UTF-8 byte-order mark (EF BB BF) at the start of the file is no
  /// part of the first line, as an editor that saves one means it.
  void skipByteOrderMark();

  /// Reads the next line into line. False at the end of the file, after a failed read
  /// (then error() is its error number) or at a line over the limit.
  bool next(std::string& line);
  /// Counts the lines left by the same rules without keeping them, a block at a time, and
  /// adds the bytes it passed to bytes; afterwards next() gives false. Lines are not limited
  /// in length here. After a failed read (error() is its error number) the count is short.
  long long countRest(long long& bytes);
  int error() const { return m_error; }
  bool tooLong() const { return m_tooLong; }
  /// Whether the line that next() gave last ended at a line break (false for text after the
  /// last break).
  bool lineEnded() const { return m_lineEnded; }

 private:
  bool fill();

  InputFile& m_file;
  std::unique_ptr<char[]> m_buffer;
  std::size_t m_capacity;
  std::size_t m_begin = 0;
  std::size_t m_end = 0;
  bool m_atEnd = false;
  bool m_stopped = false;  // a byte 26 began a line, or a line was too long
  bool m_tooLong = false;
  bool m_lineEnded = false;
  bool m_stopAtNul = false;
  bool m_skipMark = false;  // the first block is still to be read, and a mark at its start skipped
  std::size_t m_maxLength = static_cast<std::size_t>(-1);
  int m_error = 0;
};

}  // namespace tavisto
