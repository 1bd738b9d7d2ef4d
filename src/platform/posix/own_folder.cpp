/*
 * The checks run on the descriptor already open, so the folder judged is the one handed back even
 * if the path is changed meanwhile.
 */
#include "platform/posix/own_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavisto {

int openOwnClosedFolder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  int error = ::fstat(fd, &info) != 0 ? errno : 0;
  if (error == 0 && (info.st_uid != ::getuid() || (info.st_mode & 077) != 0)) error = EPERM;
  if (error != 0) {
    ::close(fd);
    // close may overwrite errno, so the reason is put back after it.
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace tavisto
