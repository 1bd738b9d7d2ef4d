#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace tavisto {

class InputFile;

/// Reads the lines of a text file by the program's rules, in large blocks:
/// a line ends at LF, and a CR right before it belongs to the break; any other CR is dropped;
/// a byte 26 at the start of a line ends the file, inside a line it ends the line's text;
/// text after the last break is a last line; lines have no length limit.
class LineReader {
 public:
  explicit LineReader(InputFile& file, std::size_t blockSize = 1 << 16);

  /// Reads the next line into line. False at the end of the file, or after a failed read
  /// (then error() is its error number).
  bool next(std::string& line);
  int error() const { return m_error; }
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
  bool m_stopped = false;  // a byte 26 began a line
  bool m_lineEnded = false;
  int m_error = 0;
};

}  // namespace tavisto
