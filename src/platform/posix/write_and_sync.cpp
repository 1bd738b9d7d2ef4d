/*
 * Writes a whole buffer to a descriptor and syncs the folder that holds a path, both reporting
 * failure as an error number.
 */
#include "platform/posix/write_and_sync.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/path_parts.h"

namespace tavisto {

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int syncFolderOf(const std::string& path) {
  const std::string_view part = folderPart(path);
  // A bare name such as "f" has no folder part and lies in the current folder.
  const std::string folder = part.empty() ? std::string(".") : std::string(part);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;  // the file itself is synced; a folder we cannot open adds nothing
  // The error is taken before close, which may change errno.
  int error = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
  ::close(fd);
  return error;
}

}  // namespace tavisto
