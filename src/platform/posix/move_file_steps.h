#pragma once

#include <string>

namespace tavisto {

// The steps behind moveFile on POSIX systems, callable on their own so that each can be
// tried on any file system. moveFile itself is renameat2 with RENAME_NOREPLACE, and these
// where that fails. Each never replaces an existing target and returns 0 or an error number.

/// link + unlink, for a file (or symlink) where renameat2 refuses its flag. EISDIR for a
/// folder.
int moveByLink(const std::string& from, const std::string& to);
/// rename after checking that nothing lies at the target (a small race remains), for a
/// folder, or a file on a file system without hard links.
int moveByCheckedRename(const std::string& from, const std::string& to);
/// Copy to an exclusively created target, synced, with mode, owner (where allowed) and times
/// kept, then removal of the source. On any failure the partial copy is removed and the
/// source is left as it was. EXDEV for a folder or a special file.
int moveByCopy(const std::string& from, const std::string& to);
/// Two renames without replacing, through a fresh temporary name in the source's folder, for
/// a case-only change that the system took as done without changing the name. When the
/// second step fails the entry is put back under its old name.
int moveThroughTemporary(const std::string& from, const std::string& to);
/// Whether both paths name one directory entry (same device and inode, and no other hard
/// link could make them two names), as a case-only rename on a case-insensitive file system.
bool isSameEntry(const std::string& from, const std::string& to);

}  // namespace tavisto
