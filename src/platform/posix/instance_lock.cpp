#include "platform/instance_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/own_folder.h"
#include "platform/posix/regular_file.h"

namespace tavisto {

namespace {

// Opens the per-user fallback folder, making it with mode 0700 when missing; -1 with errno set
// when it cannot be made or is not the user's own closed folder (see openOwnClosedFolder).
int openFallbackFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  return openOwnClosedFolder(path);
}

}  // namespace

InstanceLock::~InstanceLock() {
  // The lock is meant to last as long as the process; the kernel drops it at the end.
  release();
}

void InstanceLock::release() {
  if (m_handle >= 0) ::close(static_cast<int>(m_handle));
  m_handle = -1;
}

std::string InstanceLock::fallbackFolder(const std::string& tempDir, unsigned uid) {
  return tempDir + "/tavisto-" + std::to_string(uid);
}

InstanceLock::Result InstanceLock::acquire(const std::string& folder) {
  m_folder.clear();
  Result result = Result::Unavailable;
  std::string guardFolder = folder;
  if (!guardFolder.empty()) {
    result = lockFile(AT_FDCWD, guardFolder + "/" + kName, true);
  } else {
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
      guardFolder = runtime;
      result = lockFile(AT_FDCWD, guardFolder + "/" + kName, true);
    }
    if (result == Result::Unavailable) {
      const char* tmp = ::getenv("TMPDIR");
      guardFolder = fallbackFolder(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp", ::getuid());
      int folderFd = openFallbackFolder(guardFolder);
      if (folderFd < 0) {
        m_error = errno;
        return Result::Unavailable;
      }
      // The lock file is opened through the folder checked, never through its path again.
      result = lockFile(folderFd, kName, true);
      ::close(folderFd);
    }
  }
  if (result != Result::Unavailable) m_folder = guardFolder;
  return result;
}

InstanceLock::Result InstanceLock::lockProgramFolder(const std::string& folder) {
  const bool slashEnded = !folder.empty() && folder.back() == '/';
  return lockFile(AT_FDCWD, folder + (slashEnded ? "" : "/") + kProgramFolderLockName, false);
}

InstanceLock::Result InstanceLock::lockFile(int folderFd, const std::string& path, bool ownGuard) {
  m_error = 0;
  // Without blocking: a FIFO put in the lock file's place must not hold the start up.
  int fd = ::openat(folderFd, path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    m_error = errno;
    return Result::Unavailable;
  }
  struct stat info;
  int error = ::fstat(fd, &info) != 0 ? errno : notRegularFileError(info.st_mode);
  // In a shared temporary folder another user could have made the file first.
  if (error == 0 && ownGuard && info.st_uid != ::getuid()) error = EPERM;
  if (error == 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) error = errno;
  if (error != 0) {
    ::close(fd);
    if (error == EWOULDBLOCK) return Result::HeldElsewhere;
    m_error = error;
    return Result::Unavailable;
  }
  m_handle = fd;
  return Result::Acquired;
}

}  // namespace tavisto
