#include "core/line_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/file_system.h"

namespace tavisto {

namespace {
constexpr char kEndOfFileMark = 26;
}

LineReader::LineReader(InputFile& file, std::size_t blockSize)
    : m_file(file), m_buffer(std::make_unique<char[]>(blockSize)), m_capacity(blockSize) {}

void LineReader::skipByteOrderMark() {
  m_skipMark = true;
  // The first block must be able to hold the whole mark.
  if (m_capacity < kByteOrderMark.size()) {
    m_capacity = kByteOrderMark.size();
    m_buffer = std::make_unique<char[]>(m_capacity);
  }
}

bool LineReader::fill() {
  if (m_atEnd) return false;
  // The first block holds the mark's bytes whole, where the file has that many.
  const std::size_t wanted = m_skipMark ? kByteOrderMark.size() : 1;
  std::size_t filled = 0;
  while (filled < wanted) {
    const long long count = m_file.read(m_buffer.get() + filled, m_capacity - filled);
    if (count < 0) {
      m_error = static_cast<int>(-count);
      m_atEnd = true;
      return false;
    }
    if (count == 0) {
      m_atEnd = true;
      break;
    }
    filled += static_cast<std::size_t>(count);
  }
  m_begin = 0;
  m_end = filled;
  if (m_skipMark) {
    m_skipMark = false;
    if (std::string_view(m_buffer.get(), m_end).starts_with(kByteOrderMark)) m_begin = kByteOrderMark.size();
  }
  if (m_stopAtNul) {
    if (auto* nul = static_cast<const char*>(std::memchr(m_buffer.get() + m_begin, '\0', m_end - m_begin))) {
      m_end = static_cast<std::size_t>(nul - m_buffer.get());
      m_atEnd = true;
    }
  }
  // A block that held the mark alone is read past.
  if (m_begin == m_end) return fill();
  return true;
}

long long LineReader::countRest(long long& bytes) {
  long long lines = 0;
  bool lineStart = true;
  while (!m_stopped && (m_begin < m_end || fill())) {
    const char* block = m_buffer.get();
    std::size_t stop = m_end;
    // A byte 26 that starts a line ends the file.
    for (std::size_t at = m_begin; at < m_end; ++at) {
      const auto* mark = static_cast<const char*>(std::memchr(block + at, kEndOfFileMark, m_end - at));
      if (mark == nullptr) break;
      at = static_cast<std::size_t>(mark - block);
      if (at == m_begin ? lineStart : block[at - 1] == '\n') {
        stop = at;
        m_stopped = true;
        break;
      }
    }
    lines += std::count(block + m_begin, block + stop, '\n');
    if (stop > m_begin) lineStart = block[stop - 1] == '\n';
    bytes += static_cast<long long>(stop - m_begin);
    m_begin = stop;
  }
  // Text after the last break is a last line, unless a read failed in it.
  if (!lineStart && m_error == 0) ++lines;
  return lines;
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
