#include "platform/file_streams.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "platform/posix/write_and_sync.h"

namespace tavisto {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

class PosixOutputFile : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : m_fd(fd) { m_buffer.reserve(kBufferSize); }
  ~PosixOutputFile() override { close(); }

  int write(std::string_view bytes) override {
    if (m_fd < 0) return EBADF;
    if (m_buffer.size() + bytes.size() > kBufferSize) {
      if (int error = flush()) return error;
      if (bytes.size() >= kBufferSize) return writeAll(m_fd, bytes);
    }
    m_buffer.append(bytes);
    return 0;
  }

  int flush() override {
    if (m_fd < 0) return EBADF;
    int error = writeAll(m_fd, m_buffer);
    m_buffer.clear();
    return error;
  }

  int sync() override {
    if (int error = flush()) return error;
    return ::fsync(m_fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
  }

  int truncate(long long size) override {
    if (m_fd < 0) return EBADF;
    m_buffer.clear();
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) return errno;
    return ::lseek(m_fd, static_cast<off_t>(size), SEEK_SET) < 0 ? errno : 0;
  }

  int close() override {
    if (m_fd < 0) return 0;
    int error = flush();
    if (::close(m_fd) != 0 && error == 0) error = errno;
    m_fd = -1;
    return error;
  }

 private:
  int m_fd;
  std::string m_buffer;
};

class PosixInputFile : public InputFile {
 public:
  explicit PosixInputFile(int fd) : m_fd(fd) {}
  ~PosixInputFile() override { ::close(m_fd); }

  long long read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t count = ::read(m_fd, buffer, size);
      if (count >= 0) return count;
      if (errno != EINTR) return -static_cast<long long>(errno);
    }
  }

 private:
  int m_fd;
};

}  // namespace

Opened<OutputFile> createOutputFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return {nullptr, errno};
  return {std::make_unique<PosixOutputFile>(fd), 0};
}

Opened<InputFile> openInputFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {nullptr, errno};
  return {std::make_unique<PosixInputFile>(fd), 0};
}

}  // namespace tavisto
