#pragma once

#include <sys/stat.h>

#include <string>

namespace tavisto {

// The steps behind moveFile on POSIX systems, callable on their own so that each can be
// tried on any file system. moveFile itself is renameat2 with RENAME_NOREPLACE, and these
// where that fails. Each never replaces an existing target and returns 0 or an error number.

/// The system calls that the steps make where a file system could tell them apart, in one
/// object so that a test can stand in for a file system it does not have (one that refuses
/// RENAME_NOREPLACE or hard links) or act between two steps, as another program could.
/// Each returns 0 or the error number of the call.
class MoveCalls {
 public:
  virtual ~MoveCalls() = default;
  /// renameat2 with RENAME_NOREPLACE.
  virtual int renameNoReplace(const std::string& from, const std::string& to);
  /// rename(2), which replaces what lies at the target: used only onto a reservation.
  virtual int renameOnto(const std::string& from, const std::string& to);
  /// A second name for a file (a symlink itself, never followed); never replaces.
  virtual int link(const std::string& from, const std::string& to);
  /// Creates an empty file exclusively (EEXIST when anything lies there) and tells what
  /// was created in reserved.
  virtual int reserveFile(const std::string& path, struct stat& reserved);
  /// Creates an empty folder (EEXIST when anything lies there) and tells what was created.
  virtual int reserveFolder(const std::string& path, struct stat& reserved);
};

/// The calls as the system makes them.
MoveCalls& systemMoveCalls();

/// moveFile with its system calls made through calls.
int moveFile(const std::string& from, const std::string& to, MoveCalls& calls);

/// renameat2 with RENAME_NOREPLACE, and where the file system refuses the flag, a move by
/// link (a file) or by reservation (a folder, or a file where hard links fail). Never copies:
/// EXDEV across file systems.
int moveInPlace(const std::string& from, const std::string& to, MoveCalls& calls = systemMoveCalls());
/// link + unlink, for a file (or symlink). EISDIR for a folder. Should the source fail to go,
/// the new name is removed again.
int moveByLink(const std::string& from, const std::string& to, MoveCalls& calls = systemMoveCalls());
/// Reserves the target (an empty file, or an empty folder for a folder), then renames onto
/// the reservation once it is still the very entry created (same device and inode, and
/// empty). Anything that lies at the target first makes the reservation, and so the move,
/// fail with EEXIST; so does a reservation that something else took the place of meanwhile,
/// or a folder reservation that something was put into. A failed rename removes the
/// reservation while it is still ours. Only a program that removes the reservation itself
/// between that check and the rename could still have its own entry replaced.
int moveByReservation(const std::string& from, const std::string& to, MoveCalls& calls = systemMoveCalls());
/// Across file systems: a file is copied to a fresh temporary name in the target's folder
/// (".~tavisto-copy-" and six letters), with its holes, mode, owner (where allowed) and times
/// kept, synced, and only then moved to the target without replacing; then the source is
/// removed. A symlink is made anew at the target in one step. Killed in the middle, it leaves
/// at worst that temporary file, never a partial file under the target's name. On any
/// failure the copy is removed and the source is left as it was. EXDEV for a folder or a
/// special file.
int moveByCopy(const std::string& from, const std::string& to, MoveCalls& calls = systemMoveCalls());
/// Two moves without replacing through a fresh temporary name in the source's folder
/// (temporaryNameFor), for a case-only change that the file system cannot make in one step.
/// When the second step fails the entry is put back under its old name; should even that
/// fail, it stays under the temporary name, never lost, where finishInterruptedMove finds it.
int moveThroughTemporary(const std::string& from, const std::string& to,
                         MoveCalls& calls = systemMoveCalls());
/// Whether both paths name one directory entry (same device and inode, and no other hard
/// link could make them two names), as a case-only rename on a case-insensitive file system.
bool isSameEntry(const std::string& from, const std::string& to);
/// The temporary name in from's folder that moveThroughTemporary tries at the given attempt
/// (from 0): ".~tavisto-move-", sixteen hexadecimal digits that depend on from's name alone,
/// "-" and the attempt.
std::string temporaryNameFor(const std::string& from, int attempt);
/// Whether two names are the same but for letter case (UTF-8; bytes that are not valid
/// UTF-8 must be equal).
bool equalIgnoringCase(const std::string& a, const std::string& b);
/// Whether to is from under another letter case on a file system that folds case without
/// saying so through one inode: the two names differ only in letter case, lie in one folder,
/// the target exists, and the folder's listing holds just one of the two spellings.
bool isFoldedSpelling(const std::string& from, const std::string& to);
/// For a move whose target exists: when the target is the source itself under another
/// letter case, renames it in place, or through a temporary name where the file system took
/// the rename as done without changing the name or cannot make it (isFoldedSpelling).
/// Else EEXIST.
int moveToOtherSpelling(const std::string& from, const std::string& to, MoveCalls& calls = systemMoveCalls());

}  // namespace tavisto
