#pragma once

#include <bit>
#include <cstdint>
#include <string>

namespace tavisto {

/// What the rename run will do with a row, and why it will fail when it will. The kinds are
/// listed by precedence: a row takes the first that applies.
enum class RowCheck : unsigned char {
  Unchanged,  // the new path is the old path
  // Not allowed: the run refuses these rows without trying to move them.
  EmptyName,     // the new name is empty
  DotName,       // the new name is "." or ".."
  SlashInName,   // a '/' in the new name while only names are edited
  NulInPath,     // a NUL byte in the new path
  NameTooLong,   // a part of the new path over 255 bytes
  PathTooLong,   // the new path as long as the system's longest path or longer
  OwnFile,       // the old or new path is one of the program's own files
  OwnFolder,     // the old or new path is the program folder or a folder above it
  Unrecordable,  // the undo files could not carry the old or new path
  // The move will fail, as the disk stands and in row order.
  SourceMissing,        // nothing at the old path
  SourceMovedEarlier,   // an earlier row moves the same file away
  TargetFolderMissing,  // the new path's folder does not exist
  IntoItself,           // the new path lies inside the old path (outside a cycle)
  DuplicateTarget,      // an earlier row moves another file to the same new path
  Cycle,                // rows that trade names among themselves (a swap, a→b→c→a)
  ChainOrder,           // the new path is the file of a row that moves later
  TargetExists,         // another file stays at the new path
  // The move is expected to succeed.
  Copy,    // onto another file system: the file is copied and the original removed
  Rename,  // a rename within its file system
};

/// The kinds a check found against one row. The row takes the one that comes first in
/// RowCheck's order, so that the precedence is written once, in the enum.
class RowFindings {
 public:
  void add(RowCheck kind) { m_found |= std::uint32_t{1} << static_cast<unsigned>(kind); }
  void addIf(bool applies, RowCheck kind) {
    if (applies) add(kind);
  }
  bool none() const { return m_found == 0; }
  /// The first kind found, or `otherwise` when none was.
  RowCheck first(RowCheck otherwise) const {
    return m_found == 0 ? otherwise : static_cast<RowCheck>(std::countr_zero(m_found));
  }

 private:
  static_assert(static_cast<unsigned>(RowCheck::Rename) < 32);
  std::uint32_t m_found = 0;
};

/// Whether the run refuses the row without trying to move it.
constexpr bool isRefusal(RowCheck kind) { return kind > RowCheck::Unchanged && kind < RowCheck::SourceMissing; }
/// Whether the row is expected to fail.
constexpr bool isProblem(RowCheck kind) { return kind > RowCheck::Unchanged && kind < RowCheck::Copy; }
/// Whether the row is expected to move.
constexpr bool willMove(RowCheck kind) { return kind >= RowCheck::Copy; }

/// The groups in which the confirmation counts the rows that will fail.
enum class ProblemGroup { Exists, Duplicate, Order, Other, Count };
ProblemGroup problemGroup(RowCheck kind);

/// The user's text for a kind, in the user's language: why the row will fail, or what it will
/// do.
std::string rowCheckText(RowCheck kind);

}  // namespace tavisto
