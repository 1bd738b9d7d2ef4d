#include "platform/move_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string_view>

#include "core/path_parts.h"
#include "platform/posix/move_file_steps.h"
#include "platform/posix/write_and_sync.h"

namespace tavisto {

namespace {

std::string folderOf(const std::string& path) {
  std::string folder(folderPart(path));
  return folder.empty() ? std::string(".") : folder;
}

int renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  return errno;
}

int copyData(int in, int out) {
  constexpr std::size_t kBlock = 1 << 20;
  std::unique_ptr<char[]> buffer;  // only where copy_file_range cannot serve
  bool copiedAny = false;
  for (;;) {
    bool useCopyRange = buffer == nullptr;
    if (useCopyRange) {
      ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
      if (copied > 0) {
        copiedAny = true;
        continue;
      }
      if (copied == 0 && copiedAny) return 0;
      // Some file systems report nothing to copy at once; reading tells for sure.
      if (copied < 0 && errno == EINTR) continue;
      if (copied < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
      buffer = std::make_unique<char[]>(kBlock);
    }
    ssize_t count = ::read(in, buffer.get(), kBlock);
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (count == 0) return 0;
    if (int error = writeAll(out, std::string_view(buffer.get(), static_cast<std::size_t>(count)))) return error;
  }
}

// Fills the freshly created target from the source; 0 or an error number.
int copyFileTo(int in, int out, const struct stat& source) {
  if (int error = copyData(in, out)) return error;
  // An owner we may not give is no reason to fail; mode and times are.
  if (::fchown(out, source.st_uid, source.st_gid) != 0) { /* kept as the creator's */ }
  if (::fchmod(out, source.st_mode & 07777) != 0) return errno;
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (::futimens(out, times) != 0) return errno;
  if (::fsync(out) != 0) return errno;
  return 0;
}

int copyRegularFile(const std::string& from, const std::string& to, const struct stat& source) {
  int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    int error = errno;
    ::close(in);
    return error;
  }
  int error = copyFileTo(in, out, source);
  if (::close(out) != 0 && error == 0) error = errno;
  ::close(in);
  if (error != 0) ::unlink(to.c_str());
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

// Whether the folder of path lists exactly the name of path.
bool folderListsName(const std::string& path) {
  DIR* dir = ::opendir(folderOf(path).c_str());
  if (dir == nullptr) return true;  // nothing to tell otherwise by
  std::string_view name = namePart(path);
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (name == entry->d_name) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// A case-only rename of one entry. Some case-insensitive file systems take a rename onto
// the same entry as done without changing the name; then it goes through a temporary name.
int renameSameEntry(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return errno;
  if (namePart(to).empty() || folderListsName(to)) return 0;
  return moveThroughTemporary(from, to);
}

int moveWithoutFlag(const std::string& from, const std::string& to) {
  struct stat source;
  if (::lstat(from.c_str(), &source) != 0) return errno;
  if (S_ISDIR(source.st_mode)) return moveByCheckedRename(from, to);
  int error = moveByLink(from, to);
  // File systems without hard links.
  if (error == EPERM || error == EOPNOTSUPP || error == EMLINK) return moveByCheckedRename(from, to);
  return error;
}

}  // namespace

int moveThroughTemporary(const std::string& from, const std::string& to) {
  const std::string stem = std::string(folderPart(from)) + ".tavisto-move-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0;; ++attempt) {
    std::string temporary = stem + std::to_string(attempt);
    int error = renameNoReplace(from, temporary);
    if (error == EEXIST && attempt < 100) continue;
    if (error != 0) return error;
    error = renameNoReplace(temporary, to);
    // Put it back; should even that fail, it stays under the temporary name, never lost.
    if (error != 0) renameNoReplace(temporary, from);
    return error;
  }
}

int moveByLink(const std::string& from, const std::string& to) {
  struct stat source;
  if (::lstat(from.c_str(), &source) != 0) return errno;
  if (S_ISDIR(source.st_mode)) return EISDIR;
  // linkat without AT_SYMLINK_FOLLOW links a symlink itself, and never replaces.
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    int error = errno;
    ::unlink(to.c_str());
    return error;
  }
  return 0;
}

int moveByCheckedRename(const std::string& from, const std::string& to) {
  struct stat target;
  if (::lstat(to.c_str(), &target) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  if (::rename(from.c_str(), to.c_str()) != 0) return errno;
  return 0;
}

int moveByCopy(const std::string& from, const std::string& to) {
  struct stat source;
  if (::lstat(from.c_str(), &source) != 0) return errno;
  int error = EXDEV;
  if (S_ISREG(source.st_mode)) error = copyRegularFile(from, to, source);
  if (S_ISLNK(source.st_mode)) error = copySymlink(from, to, source);
  if (error != 0) return error;
  // The target's new entry is made durable before the source goes away.
  error = syncFolderOf(to);
  if (error == 0 && ::unlink(from.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(to.c_str());
  return error;
}

bool isSameEntry(const std::string& from, const std::string& to) {
  struct stat a;
  struct stat b;
  if (::lstat(from.c_str(), &a) != 0 || ::lstat(to.c_str(), &b) != 0) return false;
  if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return false;
  // Two hard links of one file are two entries; a folder or a file with one link is one.
  return S_ISDIR(a.st_mode) || a.st_nlink == 1;
}

int moveFile(const std::string& from, const std::string& to) {
  if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos) return EINVAL;
  int error = renameNoReplace(from, to);
  if (error == 0) return 0;
  if (error == EINVAL || error == ENOSYS) error = moveWithoutFlag(from, to);
  if (error == EXDEV) error = moveByCopy(from, to);
  if (error == EEXIST && isSameEntry(from, to)) error = renameSameEntry(from, to);
  return error;
}

}  // namespace tavisto
