#pragma once

#include <string>

namespace tavisto {

/// Moves a file or folder from one path to another and never replaces an existing target.
/// Returns 0, or the error number of the failure (EEXIST when the target exists).
/// - The move is atomic where the file system can move without replacing in one step.
/// - Where it cannot, a file moves by a second name and the removal of the first; a folder,
///   or a file where hard links fail, first takes the target by creating it exclusively (an
///   empty file or folder, marked as removeLeftReservation knows it), then moves onto that.
///   Whatever appears at the target first makes the move fail.
/// - Across file systems a file is copied to a temporary name in the target's folder and
///   moved into place only once complete and synced, then the source is removed; a symlink
///   is made anew; a folder fails with EXDEV. Killed meanwhile, at worst a file named
///   ".~tavisto-copy-..." is left, never a partial file under the target's name.
/// - A target that is the source itself under another letter case (a case-insensitive file
///   system) is renamed in place, or through a temporary name in its folder
///   (".~tavisto-move-...") where the file system cannot do it in one step; killed between
///   the two steps, finishInterruptedMove finds it there.
/// A path holding a NUL byte names no file the system could reach: EINVAL.
int moveFile(const std::string& from, const std::string& to);

/// Finishes a move from one path to another that a kill cut between moveFile's steps, where
/// what is left is the move's own, and changes nothing else:
/// - both names for one file (neither a folder nor one spelling of the other): the link was
///   made and the old name not yet removed; the old name goes, and the move is made;
/// - neither path names anything and the entry lies under a temporary name of a case-only
///   move from that path: it moves on to the target;
/// - a reservation at the target (removeLeftReservation) while the source is still there:
///   it goes, and the move is not made.
void finishInterruptedMove(const std::string& from, const std::string& to);

/// Removes the entry at path when it is a reservation that moveFile made and a kill left
/// behind: an empty file or folder with the mark moveFile gives its reservations (a
/// modification time on 1 January 1980). True when one was removed; anything else, a file
/// with bytes or a folder with entries among them, stays.
bool removeLeftReservation(const std::string& path);

}  // namespace tavisto
