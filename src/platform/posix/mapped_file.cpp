#include "platform/mapped_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "platform/posix/new_file.h"

namespace tavisto {

namespace {

// Only one window of the file is mapped at a time, so that the pages written stay in the
// process's resident memory for no more than a window.
constexpr long long kWindow = 64 << 10;
constexpr long long kReserveStep = 64 << 10;

void* mapWindow(int fd, long long start) {
  return ::mmap(nullptr, static_cast<std::size_t>(kWindow), PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                static_cast<off_t>(start));
}

class MappedOutputFile : public OutputFile {
 public:
  MappedOutputFile(int fd, void* window) : m_fd(fd), m_window(static_cast<char*>(window)) {}
  ~MappedOutputFile() override { close(); }

  int write(std::string_view bytes) override {
    if (m_fd < 0) return EBADF;
    if (int error = reserveRoom(m_size + static_cast<long long>(bytes.size()))) return error;
    return store(bytes.data(), bytes.size());
  }

  // The stores are in the system's cache already.
  int flush() override { return m_fd < 0 ? EBADF : 0; }

  int sync() override {
    if (int error = cut(m_size)) return error;
    return ::fsync(m_fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
  }

  int truncate(long long size) override {
    if (int error = cut(size)) return error;
    m_size = size;
    return 0;
  }

  // The bytes it covers are cleared first: a kill in the middle leaves NULs among them, never
  // a mix of the old bytes and the new that could read as whole.
  int overwriteStart(std::string_view bytes) override {
    if (m_fd < 0) return EBADF;
    const long long end = std::max(m_size, static_cast<long long>(bytes.size()));
    if (int error = reserveRoom(end)) return error;
    const long long size = m_size;
    m_size = 0;
    int error = store(nullptr, bytes.size());
    // Kept from being merged with the stores after it.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    m_size = 0;
    if (error == 0) error = store(bytes.data(), bytes.size());
    m_size = error == 0 ? end : size;
    return error;
  }

  int reserve(long long end) override {
    if (m_fd < 0) return EBADF;
    return reserveRoom(end);
  }

  int close() override {
    if (m_fd < 0) return 0;
    int error = cut(m_size);
    if (::close(m_fd) != 0 && error == 0) error = errno;
    m_fd = -1;
    return error;
  }

 private:
  // Stores count bytes from source (NULs when it is null) at m_size, within the room reserved,
  // moving the window along.
  int store(const char* source, std::size_t count) {
    while (count > 0) {
      if (m_window == nullptr || m_size < m_windowStart || m_size >= m_windowStart + kWindow) {
        if (int error = moveWindow()) return error;
      }
      const auto room = static_cast<std::size_t>(m_windowStart + kWindow - m_size);
      const std::size_t part = std::min(room, count);
      char* target = m_window + (m_size - m_windowStart);
      if (source == nullptr) {
        std::memset(target, 0, part);
      } else {
        std::memcpy(target, source, part);
        source += part;
      }
      m_size += static_cast<long long>(part);
      count -= part;
    }
    return 0;
  }

  // Makes room for the file's first end bytes, a step ahead where there is room for it.
  int reserveRoom(long long end) {
    if (end <= m_reserved) return 0;
    const long long step = (end + kReserveStep - 1) / kReserveStep * kReserveStep;
    int error = 0;
    for (const long long upTo : {step, end}) {
      error = ::posix_fallocate(m_fd, static_cast<off_t>(m_reserved), static_cast<off_t>(upTo - m_reserved));
      if (error == 0) {
        m_reserved = upTo;
        return 0;
      }
    }
    return error;
  }

  // Maps the window that holds the byte at m_size, in place of the last one.
  int moveWindow() {
    unmap();
    const long long start = m_size / kWindow * kWindow;
    void* window = mapWindow(m_fd, start);
    if (window == MAP_FAILED) return errno;
    m_window = static_cast<char*>(window);
    m_windowStart = start;
    return 0;
  }

  void unmap() {
    if (m_window != nullptr) ::munmap(m_window, static_cast<std::size_t>(kWindow));
    m_window = nullptr;
  }

  // Cuts the file to its first size bytes, reserving no more; the window goes first, so that
  // no page of it lies beyond the end of the file.
  int cut(long long size) {
    if (m_fd < 0) return EBADF;
    unmap();
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) return errno;
    m_reserved = size;
    return 0;
  }

  int m_fd;
  char* m_window;
  long long m_windowStart = 0;
  long long m_size = 0;      // the bytes written
  long long m_reserved = 0;  // the size of the file: the bytes written and the room after them
};

}  // namespace

Opened<OutputFile> createLogFile(const std::string& path, Mapping mapping) {
  // Mapping the file for writing needs it open for reading too.
  const int fd = createNewFile(path, O_RDWR);
  if (fd < 0) return {nullptr, -fd};
  void* window = mapping == Mapping::Never ? MAP_FAILED : mapWindow(fd, 0);
  if (window == MAP_FAILED) return {bufferedOutputFile(fd), 0};
  return {std::make_unique<MappedOutputFile>(fd, window), 0};
}

}  // namespace tavisto
