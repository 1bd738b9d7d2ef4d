// Moves across file systems, by copying.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "core/path_parts.h"
#include "platform/posix/move_file_steps.h"
#include "platform/posix/write_and_sync.h"

namespace tavisto {

namespace {

constexpr std::size_t kBlock = 1 << 20;

// Copies the bytes [begin, end) of in to the same place in out; 0 or an error number. A
// source that ends early ends the copy there. buffer is made on the first need for it, where
// copy_file_range cannot serve, and kept for the next range.
int copyRange(int in, int out, off_t begin, off_t end, std::unique_ptr<char[]>& buffer) {
  off_t position = begin;
  while (position < end) {
    const auto left = static_cast<std::size_t>(end - position);
    if (buffer == nullptr) {
      off_t inPosition = position;
      off_t outPosition = position;
      ssize_t copied = ::copy_file_range(in, &inPosition, out, &outPosition, left, 0);
      if (copied > 0) {
        position += copied;
        continue;
      }
      if (copied < 0 && errno == EINTR) continue;
      if (copied < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
      // Some file systems report nothing to copy at once; reading tells for sure.
      buffer = std::make_unique<char[]>(kBlock);
    }
    ssize_t count = ::pread(in, buffer.get(), std::min(left, kBlock), position);
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (count == 0) return 0;
    if (::lseek(out, position, SEEK_SET) < 0) return errno;
    if (int error = writeAll(out, std::string_view(buffer.get(), static_cast<std::size_t>(count)))) return error;
    position += count;
  }
  return 0;
}

// Copies the first size bytes of in to out, leaving the holes of a sparse source as holes
// where the source's file system tells them (SEEK_DATA); 0 or an error number.
int copyData(int in, int out, off_t size) {
  std::unique_ptr<char[]> buffer;
  off_t position = 0;
  while (position < size) {
    off_t data = ::lseek(in, position, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole up to the end
    off_t hole = data < 0 ? size : ::lseek(in, data, SEEK_HOLE);
    if (data < 0) data = position;  // a file system that cannot tell: all data
    if (hole < 0 || hole > size) hole = size;
    if (int error = copyRange(in, out, data, hole, buffer)) return error;
    position = hole;
  }
  // Makes the last hole, and cuts what a growing source added meanwhile.
  if (::ftruncate(out, size) != 0) return errno;
  return 0;
}

// Fills the freshly created copy from the source; 0 or an error number.
int copyFileTo(int in, int out, const struct stat& source) {
  if (int error = copyData(in, out, source.st_size)) return error;
  // An owner we may not give is no reason to fail; mode and times are.
  if (::fchown(out, source.st_uid, source.st_gid) != 0) { /* kept as the creator's */ }
  if (::fchmod(out, source.st_mode & 07777) != 0) return errno;
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (::futimens(out, times) != 0) return errno;
  if (::fsync(out) != 0) return errno;
  return 0;
}

// Copies the regular file to a temporary name in the folder of to, and gives that name back
// in copy once the copy is complete and synced; 0 or an error number, with nothing left.
int copyToTemporary(const std::string& from, const std::string& to, std::string& copy) {
  int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat source;
  int error = ::fstat(in, &source) != 0 ? errno : S_ISREG(source.st_mode) ? 0 : EXDEV;
  if (error != 0) {
    ::close(in);
    return error;
  }
  copy = std::string(folderPart(to)) + ".~tavisto-copy-XXXXXX";
  int out = ::mkostemp(copy.data(), O_CLOEXEC);
  if (out < 0) {
    error = errno;
    ::close(in);
    return error;
  }
  error = copyFileTo(in, out, source);
  if (::close(out) != 0 && error == 0) error = errno;
  ::close(in);
  if (error != 0) ::unlink(copy.c_str());
  return error;
}

int copySymlink(const std::string& from, const std::string& to, const struct stat& source) {
  std::string target(static_cast<std::size_t>(source.st_size) + 1, '\0');
  for (;;) {
    ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);  // the link changed since lstat
  }
  // A symlink is made whole in one step, and never replaces.
  if (::symlink(target.c_str(), to.c_str()) != 0) return errno;
  if (::lchown(to.c_str(), source.st_uid, source.st_gid) != 0) { /* kept as the creator's */ }
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    int error = errno;
    ::unlink(to.c_str());
    return error;
  }
  return 0;
}

int copyFileInto(const std::string& from, const std::string& to, MoveCalls& calls) {
  std::string copy;
  if (int error = copyToTemporary(from, to, copy)) return error;
  int error = moveInPlace(copy, to, calls);
  if (error != 0) ::unlink(copy.c_str());
  return error;
}

}  // namespace

int moveByCopy(const std::string& from, const std::string& to, MoveCalls& calls) {
  struct stat source;
  if (::lstat(from.c_str(), &source) != 0) return errno;
  if (!S_ISREG(source.st_mode) && !S_ISLNK(source.st_mode)) return EXDEV;
  // Only a quick answer before copying: the final move is what never replaces.
  struct stat target;
  if (::lstat(to.c_str(), &target) == 0) return EEXIST;
  int error = S_ISREG(source.st_mode) ? copyFileInto(from, to, calls) : copySymlink(from, to, source);
  if (error != 0) return error;
  // The target's new entry is made durable before the source goes away.
  error = syncFolderOf(to);
  if (error == 0 && ::unlink(from.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(to.c_str());
  return error;
}

}  // namespace tavisto
