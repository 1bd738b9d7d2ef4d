#include "platform/read_and_replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "core/path_parts.h"
#include "platform/posix/write_and_sync.h"

namespace tavisto {

namespace {

constexpr int kSymlinkLimit = 40;

// Follows path through its symlinks to the name of the file they lead to, which need not
// exist yet. 0 or an error number (ELOOP for a cycle).
int resolveLinks(const std::string& path, std::string& target) {
  target = path;
  for (int step = 0; step < kSymlinkLimit; ++step) {
    struct stat status;
    if (::lstat(target.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(status.st_mode)) return 0;
    char buffer[PATH_MAX];
    ssize_t length = ::readlink(target.c_str(), buffer, sizeof buffer);
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) >= sizeof buffer) return ENAMETOOLONG;
    std::string link(buffer, static_cast<std::size_t>(length));
    target = link.front() == '/' ? link : std::string(folderPart(target)) + link;
  }
  return ELOOP;
}

// Creates a new file with a name of its own in folder; mode 0666 less the umask.
int createTemporary(const std::string& folder, std::string& name) {
  std::random_device device;
  std::mt19937_64 random(device());
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + ".tavisto-" + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000000);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd >= 0 ? fd : -errno;
  }
  return -EEXIST;
}

}  // namespace

WholeFile readWholeFile(const std::string& path) {
  WholeFile result;
  // Non-blocking, so that a fifo without a writer cannot stop the caller.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    result.error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    result.error = EISDIR;
  } else if (!S_ISREG(status.st_mode)) {
    result.error = EINVAL;
  } else if (status.st_size > kWholeFileLimit) {
    result.error = EFBIG;
  }
  char buffer[1 << 16];
  while (result.error == 0) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno != EINTR) result.error = errno;
      continue;
    }
    if (count == 0) break;
    result.bytes.append(buffer, static_cast<std::size_t>(count));
    // A file that grows while it is read is held to the same limit.
    if (static_cast<long long>(result.bytes.size()) > kWholeFileLimit) result.error = EFBIG;
  }
  ::close(fd);
  if (result.error != 0) result.bytes.clear();
  return result;
}

int replaceFile(const std::string& path, std::string_view bytes) {
  std::string target;
  if (int error = resolveLinks(path, target)) return error;

  struct stat old;
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return EISDIR;
    if (!S_ISREG(old.st_mode)) return EINVAL;
    if (::access(target.c_str(), W_OK) != 0) return errno;
    if ((old.st_mode & 0222) == 0) return EACCES;
  }

  std::string folder(folderPart(target));
  std::string temporary;
  int fd = createTemporary(folder, temporary);
  if (fd < 0) return -fd;
  int error = 0;
  if (exists) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only a privileged user may hand the file over; otherwise it stays the caller's.
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  }
  if (error == 0) error = writeAll(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  // The new contents are in place; a folder that cannot be synced does not undo that.
  syncFolderOf(target);
  return 0;
}

}  // namespace tavisto
