#include "platform/file_streams.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "core/path_parts.h"
#include "platform/posix/new_file.h"
#include "platform/posix/regular_file.h"
#include "platform/posix/write_and_sync.h"

namespace tavisto {

static_assert(kLongestPath == PATH_MAX, "the core's longest path is the system's");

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
    m_reserved = size;
    return ::lseek(m_fd, static_cast<off_t>(size), SEEK_SET) < 0 ? errno : 0;
  }

  int overwriteStart(std::string_view bytes) override {
    if (int error = flush()) return error;
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t written = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (written < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += static_cast<std::size_t>(written);
    }
    return 0;
  }

  // Room is reserved without changing the file's size, a step ahead where there is room for
  // it; a file system that cannot reserve so (FUSE, for one) gets nothing secured.
  int reserve(long long end) override {
    if (m_fd < 0) return EBADF;
    if (end <= m_reserved || m_cannotReserve) return 0;
    constexpr auto kStep = static_cast<long long>(kBufferSize);
    const long long step = (end + kStep - 1) / kStep * kStep;
    int error = 0;
    for (const long long upTo : {step, end}) {
      if (::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(upTo)) == 0) {
        m_reserved = upTo;
        return 0;
      }
      error = errno;
      if (error == EOPNOTSUPP || error == ENOSYS) {
        m_cannotReserve = true;
        return 0;
      }
    }
    return error;
  }

  int close() override {
    if (m_fd < 0) return 0;
    int error = flush();
    // Room reserved beyond the bytes written is given back.
    if (error == 0 && m_reserved > 0) {
      const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
      if (end >= 0 && end < m_reserved && ::ftruncate(m_fd, end) != 0) error = errno;
    }
    if (::close(m_fd) != 0 && error == 0) error = errno;
    m_fd = -1;
    return error;
  }

 private:
  int m_fd;
  std::string m_buffer;
  long long m_reserved = 0;  // the bytes reserved from the start of the file
  bool m_cannotReserve = false;
};

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, long long size) : m_fd(fd), m_size(size) {}
  ~PosixInputFile() override { ::close(m_fd); }

  long long size() const override { return m_size; }

  long long read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t count = ::read(m_fd, buffer, size);
      if (count >= 0) return count;
      if (errno != EINTR) return -static_cast<long long>(errno);
    }
  }

 private:
  int m_fd;
  long long m_size;
};

}  // namespace

int createNewFile(const std::string& path, int access) {
  // Whatever stands at the path goes first, so that a link there is replaced, not followed,
  // and a FIFO or a device is never opened; a folder stays and fails the creation.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -errno;
  int fd = ::open(path.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  return fd >= 0 ? fd : -errno;
}

std::unique_ptr<OutputFile> bufferedOutputFile(int fd) { return std::make_unique<PosixOutputFile>(fd); }

Opened<OutputFile> createOutputFile(const std::string& path) {
  const int fd = createNewFile(path, O_WRONLY);
  if (fd < 0) return {nullptr, -fd};
  return {bufferedOutputFile(fd), 0};
}

Opened<InputFile> openInputFile(const std::string& path) {
  // Opened without blocking, so that a FIFO cannot hold the program up; the flag goes again
  // once the file is known to be a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {nullptr, errno};
  struct stat info;
  int error = ::fstat(fd, &info) != 0 ? errno : notRegularFileError(info.st_mode);
  if (error == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
  if (error != 0) {
    ::close(fd);
    return {nullptr, error};
  }
  return {std::make_unique<PosixInputFile>(fd, static_cast<long long>(info.st_size)), 0};
}

}  // namespace tavisto
