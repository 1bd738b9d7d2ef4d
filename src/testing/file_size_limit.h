#pragma once

#include <cstdint>

namespace tavisto {

/// While it lives, no file this process writes can grow past the given size: the write that
/// would fails with EFBIG, as on a disk that fills up, also for root (SIGXFSZ is ignored
/// meanwhile). The earlier limit and signal handler come back when it ends. Throws
/// std::system_error when the limit cannot be set.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit();

 private:
  std::uint64_t m_savedCurrent;
  void (*m_savedHandler)(int);
};

}  // namespace tavisto
