#pragma once

#include <string>

namespace tavisto {

/// Moves a file or folder from one path to another and never replaces an existing target.
/// Returns 0, or the error number of the failure (EEXIST when the target exists).
/// - The move is atomic where the file system can move without replacing in one step.
/// - Where it cannot, a file moves by a second name and the removal of the first, and a
///   folder by a move after checking that the target is absent.
/// - Across file systems a file (or symlink) is copied to a target created exclusively, then
///   the source is removed; a folder fails with EXDEV.
/// - A target that is the source itself under another letter case (a case-insensitive file
///   system) is renamed in place.
/// A path holding a NUL byte names no file the system could reach: EINVAL.
int moveFile(const std::string& from, const std::string& to);

}  // namespace tavisto
