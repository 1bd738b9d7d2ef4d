/*
 * Wraps the system's folder and entry calls, reporting failures as false or as an error number.
 * Most functions rest on a single system call; movableError instead combines inode flags and write
 * permission, of the entry and of its parent folder, into one forecast.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "core/path_parts.h"

namespace tavisto {

bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The name passed to visit points into readdir's own buffer, so a visitor must copy what it wants
// to keep.
bool listDirectory(const std::string& folder, const std::function<void(std::string_view)>& visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    visit(name);
  }
  ::closedir(dir);
  return true;
}

int createFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

int removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

bool isLink(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

int moveOnto(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

namespace {

// EPERM when the entry bears the immutable or append-only flag; 0 where the file system keeps
// no such flags or they cannot be read.
int flagError(const std::string& path, bool folder) {
  // O_NONBLOCK keeps a FIFO without a writer from holding up the open. An entry that cannot be
  // opened for reading counts as unflagged.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return 0;
  int flags = 0;
  const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  return read && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0 ? EPERM : 0;
}

// Adding or removing an entry takes both write and search permission on the folder.
int writeError(const std::string& folder) {
  return ::access(folder.c_str(), W_OK | X_OK) == 0 || errno == ENOENT ? 0 : errno;
}

}  // namespace

int movableError(const std::string& path) {
  // Without its trailing slashes, "link/" is examined as the link itself, which lstat would
  // otherwise follow; "/" stays as it is.
  std::string entry = path;
  while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
  struct stat info;
  if (::lstat(entry.c_str(), &info) != 0) return 0;
  const bool folder = S_ISDIR(info.st_mode);
  // A link is moved itself; its flags cannot be read without following it.
  if (!S_ISLNK(info.st_mode)) {
    if (int error = flagError(entry, folder)) return error;
  }
  if (folder) {
    if (int error = writeError(entry)) return error;
  }
  const std::string_view parentPart = folderPart(entry);
  // A bare name such as "f" lies in the current folder.
  const std::string parent = parentPart.empty() ? std::string(".") : std::string(parentPart);
  if (int error = flagError(parent, true)) return error;
  return writeError(parent);
}

int syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // EINVAL and EROFS count as success, since such a file system cannot sync the folder. The error
  // is taken before close(), which may change errno.
  int error = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
  ::close(fd);
  return error;
}

}  // namespace tavisto
