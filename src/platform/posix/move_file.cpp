#include "platform/move_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "core/path_parts.h"
#include "platform/posix/move_file_steps.h"

namespace tavisto {

namespace {

int errorOf(int result) { return result == 0 ? 0 : errno; }

// How many temporary names a case-only move tries before it gives up.
constexpr int kTemporaryAttempts = 101;

// The modification time a reservation is marked with: noon of 1 January 1980 in UTC, the
// earliest day that every file system keeps (FAT and exFAT store local time, so the check
// allows a day on either side).
constexpr time_t kReservationMark = 315576000;
constexpr time_t kMarkTolerance = 86400;

const struct timespec* reservationTimes() {
  static const struct timespec times[2] = {{kReservationMark, 0}, {kReservationMark, 0}};
  return times;
}

bool bearsReservationMark(const struct stat& info) {
  return info.st_mtim.tv_sec > kReservationMark - kMarkTolerance && info.st_mtim.tv_sec < kReservationMark + kMarkTolerance;
}

bool isEmptyFolder(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return false;
  bool empty = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  return empty;
}

bool isSame(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether path still holds the reservation made: the same entry, of its kind, still empty.
bool holdsReservation(const std::string& path, const struct stat& reserved) {
  struct stat now;
  if (::lstat(path.c_str(), &now) != 0 || !isSame(now, reserved)) return false;
  if (S_ISDIR(reserved.st_mode)) return S_ISDIR(now.st_mode);
  return S_ISREG(now.st_mode) && now.st_size == 0;
}

// Removes the reservation at path while it is still the one made; a folder only while empty.
void dropReservation(const std::string& path, const struct stat& reserved) {
  if (!holdsReservation(path, reserved)) return;
  if (S_ISDIR(reserved.st_mode)) {
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

int moveWithoutFlag(const std::string& from, const std::string& to, MoveCalls& calls) {
  struct stat source;
  if (::lstat(from.c_str(), &source) != 0) return errno;
  if (S_ISDIR(source.st_mode)) return moveByReservation(from, to, calls);
  int error = moveByLink(from, to, calls);
  // File systems without hard links.
  if (error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS) {
    return moveByReservation(from, to, calls);
  }
  return error;
}

}  // namespace

int MoveCalls::renameNoReplace(const std::string& from, const std::string& to) {
  return errorOf(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
}

int MoveCalls::renameOnto(const std::string& from, const std::string& to) {
  return errorOf(::rename(from.c_str(), to.c_str()));
}

int MoveCalls::link(const std::string& from, const std::string& to) {
  // linkat without AT_SYMLINK_FOLLOW links a symlink itself, and never replaces.
  return errorOf(::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0));
}

int MoveCalls::reserveFile(const std::string& path, struct stat& reserved) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  // The mark tells a reservation that a kill left behind from a file of the user's; a file
  // system that cannot set it leaves the reservation unmarked, which is then never removed.
  ::futimens(fd, reservationTimes());
  int error = errorOf(::fstat(fd, &reserved));
  ::close(fd);
  if (error != 0) ::unlink(path.c_str());
  return error;
}

int MoveCalls::reserveFolder(const std::string& path, struct stat& reserved) {
  if (::mkdir(path.c_str(), 0700) != 0) return errno;
  ::utimensat(AT_FDCWD, path.c_str(), reservationTimes(), AT_SYMLINK_NOFOLLOW);
  int error = errorOf(::lstat(path.c_str(), &reserved));
  if (error != 0) ::rmdir(path.c_str());
  return error;
}

MoveCalls& systemMoveCalls() {
  static MoveCalls calls;
  return calls;
}

int moveByLink(const std::string& from, const std::string& to, MoveCalls& calls) {
  struct stat source;
  if (::lstat(from.c_str(), &source) != 0) return errno;
  if (S_ISDIR(source.st_mode)) return EISDIR;
  if (int error = calls.link(from, to)) return error;
  if (::unlink(from.c_str()) != 0) {
    int error = errno;
    ::unlink(to.c_str());
    return error;
  }
  return 0;
}

int moveByReservation(const std::string& from, const std::string& to, MoveCalls& calls) {
  struct stat source;
  if (::lstat(from.c_str(), &source) != 0) return errno;
  struct stat reserved;
  int error = S_ISDIR(source.st_mode) ? calls.reserveFolder(to, reserved) : calls.reserveFile(to, reserved);
  if (error != 0) return error;
  // A reservation that is no longer ours belongs to whoever put it there: left alone.
  if (!holdsReservation(to, reserved)) return EEXIST;
  error = calls.renameOnto(from, to);
  if (error == 0) return 0;
  dropReservation(to, reserved);
  // Something put into the folder reservation, or in its place, took the target.
  return error == ENOTEMPTY ? EEXIST : error;
}

int moveInPlace(const std::string& from, const std::string& to, MoveCalls& calls) {
  int error = calls.renameNoReplace(from, to);
  if (error == EINVAL || error == ENOSYS) error = moveWithoutFlag(from, to, calls);
  return error;
}

std::string temporaryNameFor(const std::string& from, int attempt) {
  // FNV-1a of the name: the same name and attempt always give the same temporary name, so
  // that what a kill left can be found again from the move alone.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : namePart(from)) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  std::string name(folderPart(from));
  name += ".~tavisto-move-";
  constexpr char kDigits[] = "0123456789abcdef";
  for (int digit = 60; digit >= 0; digit -= 4) name += kDigits[(hash >> digit) & 15];
  name += '-';
  name += std::to_string(attempt);
  return name;
}

int moveThroughTemporary(const std::string& from, const std::string& to, MoveCalls& calls) {
  for (int attempt = 0;; ++attempt) {
    std::string temporary = temporaryNameFor(from, attempt);
    int error = moveInPlace(from, temporary, calls);
    if (error == EEXIST && attempt < kTemporaryAttempts - 1) continue;
    if (error != 0) return error;
    error = moveInPlace(temporary, to, calls);
    if (error != 0) moveInPlace(temporary, from, calls);
    return error;
  }
}

bool isSameEntry(const std::string& from, const std::string& to) {
  struct stat a;
  struct stat b;
  if (::lstat(from.c_str(), &a) != 0 || ::lstat(to.c_str(), &b) != 0) return false;
  if (!isSame(a, b)) return false;
  // Two hard links of one file are two entries; a folder or a file with one link is one.
  return S_ISDIR(a.st_mode) || a.st_nlink == 1;
}

int moveFile(const std::string& from, const std::string& to, MoveCalls& calls) {
  if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos) return EINVAL;
  int error = moveInPlace(from, to, calls);
  if (error == EXDEV) error = moveByCopy(from, to, calls);
  if (error != EEXIST) return error;
  return moveToOtherSpelling(from, to, calls);
}

int moveFile(const std::string& from, const std::string& to) { return moveFile(from, to, systemMoveCalls()); }

void finishInterruptedMove(const std::string& from, const std::string& to) {
  struct stat source;
  struct stat target;
  const bool sourceThere = ::lstat(from.c_str(), &source) == 0;
  const bool targetThere = ::lstat(to.c_str(), &target) == 0;
  if (sourceThere && targetThere) {
    if (!isSame(source, target)) {
      removeLeftReservation(to);
      return;
    }
    // Two names of one file, neither a folder nor the other's spelling on a file system that
    // folds case: the move's link was made and its removal of the old name was not.
    const bool otherSpelling = folderPart(from) == folderPart(to) &&
                               equalIgnoringCase(std::string(namePart(from)), std::string(namePart(to)));
    if (!S_ISDIR(source.st_mode) && source.st_nlink >= 2 && !otherSpelling && from != to) ::unlink(from.c_str());
    return;
  }
  if (sourceThere || targetThere) return;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    const std::string temporary = temporaryNameFor(from, attempt);
    struct stat left;
    if (::lstat(temporary.c_str(), &left) == 0) {
      moveInPlace(temporary, to);
      return;
    }
  }
}

bool removeLeftReservation(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !bearsReservationMark(info)) return false;
  if (S_ISREG(info.st_mode)) return info.st_size == 0 && ::unlink(path.c_str()) == 0;
  return S_ISDIR(info.st_mode) && isEmptyFolder(path) && ::rmdir(path.c_str()) == 0;
}

}  // namespace tavisto
