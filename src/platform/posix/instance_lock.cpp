#include "platform/instance_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavisto {

InstanceLock::~InstanceLock() {
  // The lock is meant to last as long as the process; the kernel drops it at the end.
  if (m_handle >= 0) ::close(static_cast<int>(m_handle));
}

std::string InstanceLock::lockPath(const char* runtimeDir, const std::string& tempDir, unsigned uid) {
  if (runtimeDir != nullptr && runtimeDir[0] == '/') return std::string(runtimeDir) + "/" + kName;
  return tempDir + "/" + kName + "-" + std::to_string(uid);
}

InstanceLock::Result InstanceLock::acquire(const std::string& folder) {
  const char* tmp = ::getenv("TMPDIR");
  std::string path = folder.empty()
                         ? lockPath(::getenv("XDG_RUNTIME_DIR"), tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp", ::getuid())
                         : folder + "/" + kName;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Result::Unavailable;
  struct stat info;
  // In a shared temporary folder another user could have made the file first.
  if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid() || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Result::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
  }
  m_handle = fd;
  return Result::Acquired;
}

}  // namespace tavisto
