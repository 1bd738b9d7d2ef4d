#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/file_system.h"
#include "core/own_places.h"
#include "core/rename_plan.h"
#include "core/row_check.h"

namespace tavisto {

/// The check before a rename run: what the run will do with every row of a plan, and why a
/// row will fail, as far as the list and the disk tell now. A row whose old or new path names
/// one of the program's own files or folders on the disk is refused (OwnPlaces). The plain run moves rows in row
/// order without temporary names, so a row whose new path is the file of a row that moves
/// later fails, and so does every row of a swap or cycle; an order-safe plan's run orders its
/// moves, so that such rows move.
///
/// Made from the list alone first (the refusals, and the duplicates, chains and cycles that the
/// paths' bytes show); then the disk is looked at in slices (lookOnDisk), and once every moving
/// row was looked at, every row is classified again with what the disk said: the program's own
/// places, missing sources and folders, existing targets, copies, and chains and cycles by the files' identities (so a
/// name that a case-folding file system takes for another is seen too). The plan's list must
/// not change meanwhile; a caller whose list changed makes a new check.
class RenameCheck {
 public:
  struct Counts {
    int moves = 0;      // rows expected to move
    int problems = 0;   // rows expected to fail
    int unchanged = 0;  // rows left as they are
    std::array<int, static_cast<std::size_t>(ProblemGroup::Count)> groups{};  // problems by group
  };

  explicit RenameCheck(const RenamePlan& plan);

  /// Looks at the old and new paths of up to `rows` more moving rows; once all were looked at,
  /// the next call classifies every row again with what the disk said. True once the check is
  /// complete. Looking costs a look-up of two paths per moving row, in folders opened once.
  bool lookOnDisk(PathProbe& probe, int rows);
  /// Looks at the disk for every row left and completes the check.
  void completeOnDisk(PathProbe& probe);
  bool isComplete() const { return m_complete; }
  const RenamePlan& plan() const { return m_plan; }
  /// Whether every moving row was looked at, so that the next lookOnDisk() classifies.
  bool hasLookedAtEverything() const { return m_looked == m_movers.size(); }

  int entryCount() const { return static_cast<int>(m_kinds.size()) - 1; }
  RowCheck kind(int row) const { return m_kinds[static_cast<std::size_t>(row)]; }
  const Counts& counts() const { return m_counts; }
  /// The first row after `row` that is expected to fail, from the top again after the last
  /// row; 0 when there is none.
  int nextProblem(int row) const;
  /// The moving row whose file is at the row's new path: 0 when none, -1 when a file of no
  /// row is there (known once the disk was looked at).
  int holder(int row) const { return m_holder[at(row)]; }

 private:
  struct DiskFacts {
    PathFacts source;
    PathFacts target;
    RowCheck own = RowCheck::Rename;  // OwnFile or OwnFolder when a path is the program's
  };

  void classify();
  void classifyInRowOrder();
  void classifyInSafeOrder();
  // What the disk says against a moving row: its file or its new folder missing (nothing until
  // the disk was looked at).
  RowFindings diskFindings(std::size_t mover) const;
  // How a moving row that nothing stops will move: a rename, or a copy onto another device.
  RowCheck moveKind(std::size_t mover) const;
  void markCycles(std::vector<unsigned char>& inCycle) const;
  void indexByBytes();
  void indexByIdentity();
  void markIntoItself();
  std::size_t moverIndex(int row) const;
  std::size_t at(int row) const { return static_cast<std::size_t>(row); }

  const RenamePlan& m_plan;
  std::vector<RowCheck> m_actions;  // the plan's action per row
  std::vector<RowCheck> m_kinds;    // the outcome per row
  std::vector<int> m_movers;        // the rows the plan moves, in row order
  // Per row: the first moving row with the same file as its old path (itself when none came
  // earlier), and the moving row whose file is at its new path (0: none, -1: a file of no row).
  std::vector<int> m_sameSource;
  std::vector<int> m_holder;
  // Per row: whether its new path lies inside its old path, where only the moves of a cycle
  // can take it (they take its paths along as its folder moves).
  std::vector<unsigned char> m_intoItself;
  std::vector<std::uint64_t> m_newHashes;  // per moving row, the hash of its new path
  std::vector<DiskFacts> m_facts;  // per moving row, in the order of m_movers
  std::optional<OwnPlaces> m_ownPlaces;  // while the disk is looked at
  std::size_t m_looked = 0;
  bool m_complete = false;
  Counts m_counts;
};

}  // namespace tavisto
