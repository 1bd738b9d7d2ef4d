#include "core/line_reader.h"

#include <algorithm>
#include <cstring>

#include "core/file_system.h"

namespace tavisto {

namespace {
constexpr char kEndOfFileMark = 26;
}

LineReader::LineReader(InputFile& file, std::size_t blockSize)
    : m_file(file), m_buffer(std::make_unique<char[]>(blockSize)), m_capacity(blockSize) {}

bool LineReader::fill() {
  if (m_atEnd) return false;
  long long count = m_file.read(m_buffer.get(), m_capacity);
  if (count <= 0) {
    if (count < 0) m_error = static_cast<int>(-count);
    m_atEnd = true;
    return false;
  }
  m_begin = 0;
  m_end = static_cast<std::size_t>(count);
  if (m_stopAtNul) {
    if (auto* nul = static_cast<const char*>(std::memchr(m_buffer.get(), '\0', m_end))) {
      m_end = static_cast<std::size_t>(nul - m_buffer.get());
      m_atEnd = true;
    }
  }
  return m_end > 0;
}

bool LineReader::next(std::string& line) {
  line.clear();
  if (m_stopped) return false;
  bool started = false;
  bool textEnded = false;
  for (;;) {
    if (m_begin == m_end && !fill()) {
      if (!started || m_error != 0) return false;
      break;  // text after the last break is a last line
    }
    const char* block = m_buffer.get();
    if (!started && block[m_begin] == kEndOfFileMark) {
      m_stopped = true;
      return false;
    }
    started = true;
    auto* lf = static_cast<const char*>(std::memchr(block + m_begin, '\n', m_end - m_begin));
    std::size_t stop = lf != nullptr ? static_cast<std::size_t>(lf - block) : m_end;
    if (!textEnded) {
      auto* mark = static_cast<const char*>(std::memchr(block + m_begin, kEndOfFileMark, stop - m_begin));
      std::size_t textStop = mark != nullptr ? static_cast<std::size_t>(mark - block) : stop;
      line.append(block + m_begin, textStop - m_begin);
      textEnded = mark != nullptr;
      // The CRs are dropped at the end anyway; only without them is a line too long.
      if (line.size() > m_maxLength && (std::erase(line, '\r'), line.size() > m_maxLength)) {
        m_tooLong = m_stopped = true;
        return false;
      }
    }
    m_begin = lf != nullptr ? stop + 1 : m_end;
    m_lineEnded = lf != nullptr;
    if (m_lineEnded) break;
  }
  // A CR before the LF belongs to the break, and every other CR is dropped.
  if (line.find('\r') != std::string::npos) std::erase(line, '\r');
  return true;
}

}  // namespace tavisto
