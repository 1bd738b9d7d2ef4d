#include "core/rename_check.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/holder_walk.h"
#include "core/path_parts.h"
#include "core/row_index.h"

namespace tavisto {

namespace {

using State = PathFacts::State;

std::uint64_t identityHash(const PathFacts& facts) {
  return (facts.device * 0x9E3779B97F4A7C15ULL) ^ (facts.inode * 0xC2B2AE3D27D4EB4FULL) ^ (facts.inode >> 29);
}

bool sameFile(const PathFacts& a, const PathFacts& b) { return a.device == b.device && a.inode == b.inode; }

// How many rows ahead a look-up in a row table asks for its slot: the tables are far bigger
// than the caches.
constexpr std::size_t kLookAhead = 16;

}  // namespace

RenameCheck::RenameCheck(const RenamePlan& plan) : m_plan(plan) {
  const int n = plan.entryCount();
  const std::size_t rows = static_cast<std::size_t>(n) + 1;
  m_actions.assign(rows, RowCheck::Unchanged);
  m_kinds.assign(rows, RowCheck::Unchanged);
  m_sameSource.assign(rows, 0);
  m_holder.assign(rows, 0);
  for (int row = 1; row <= n; ++row) {
    m_actions[at(row)] = plan.action(row);
    if (m_actions[at(row)] == RowCheck::Rename) m_movers.push_back(row);
  }
  indexByBytes();
  // Whether a row's new path lies inside its old path is the list's alone: found once.
  markIntoItself();
  classify();
  m_complete = m_movers.empty();
}

bool RenameCheck::lookOnDisk(PathProbe& probe, int rows) {
  if (m_complete) return true;
  if (m_looked == m_movers.size()) {
    indexByIdentity();
    classify();
    m_facts = {};
    m_ownPlaces.reset();
    m_complete = true;
    return true;
  }
  m_facts.resize(m_movers.size());
  if (!m_ownPlaces) m_ownPlaces.emplace(m_plan.workspace());
  const std::size_t end = std::min(m_movers.size(), m_looked + static_cast<std::size_t>(std::max(rows, 1)));
  for (; m_looked < end; ++m_looked) {
    const int row = m_movers[m_looked];
    const SplitPath from = m_plan.oldPath(row);
    const SplitPath to = m_plan.newPath(row);
    m_facts[m_looked].source = probe.look(from.folder, from.name);
    m_facts[m_looked].target = probe.look(to.folder, to.name);
    m_facts[m_looked].own = m_ownPlaces->kindOf(from, to);
  }
  return false;
}

void RenameCheck::completeOnDisk(PathProbe& probe) {
  while (!lookOnDisk(probe, static_cast<int>(m_movers.size()))) {
  }
}

void RenameCheck::indexByBytes() {
  // A moving row's file is known by its old path's bytes. The hashes come first, so that each
  // look-up can ask for its slot a few rows ahead.
  std::vector<std::uint64_t> oldHashes;
  oldHashes.reserve(m_movers.size());
  m_newHashes.clear();
  m_newHashes.reserve(m_movers.size());
  for (int row : m_movers) {
    oldHashes.push_back(m_plan.oldPath(row).hash());
    m_newHashes.push_back(m_plan.newPath(row).hash());
  }
  RowIndex sources(m_movers.size());
  for (std::size_t i = 0; i < m_movers.size(); ++i) {
    if (i + kLookAhead < m_movers.size()) sources.prefetch(oldHashes[i + kLookAhead]);
    const int row = m_movers[i];
    const SplitPath from = m_plan.oldPath(row);
    m_sameSource[at(row)] = sources.add(oldHashes[i], row, [&](int other) { return m_plan.oldPath(other) == from; });
  }
  for (std::size_t i = 0; i < m_movers.size(); ++i) {
    if (i + kLookAhead < m_movers.size()) sources.prefetch(m_newHashes[i + kLookAhead]);
    const int row = m_movers[i];
    const int holder = sources.find(m_newHashes[i], [&](int other) { return m_plan.oldPath(other) == m_plan.newPath(row); });
    m_holder[at(row)] = holder == row ? 0 : holder;
  }
}

void RenameCheck::markIntoItself() {
  m_intoItself.assign(m_kinds.size(), 0);
  std::string from;
  std::string to;
  for (int row : m_movers) {
    const SplitPath oldPath = m_plan.oldPath(row);
    const SplitPath newPath = m_plan.newPath(row);
    // Only a longer new path that starts with the old folder can lie inside the old path.
    if (newPath.size() <= oldPath.size() || !newPath.folder.starts_with(oldPath.folder)) continue;
    from.clear();
    oldPath.appendTo(from);
    to.clear();
    newPath.appendTo(to);
    m_intoItself[at(row)] = liesIn(to, from) ? 1 : 0;
  }
}

void RenameCheck::indexByIdentity() {
  // A moving row's file is known by its device and number, so that two spellings of one file
  // (on a case-folding file system, or through a link in the folder path) are one file.
  RowIndex sources(m_movers.size());
  for (std::size_t i = 0; i < m_movers.size(); ++i) {
    const int row = m_movers[i];
    const PathFacts& source = m_facts[i].source;
    m_sameSource[at(row)] = source.state != State::Present
                                ? row
                                : sources.add(identityHash(source), row, [&](int other) {
                                    return sameFile(m_facts[moverIndex(other)].source, source);
                                  });
  }
  for (std::size_t i = 0; i < m_movers.size(); ++i) {
    const int row = m_movers[i];
    const PathFacts& target = m_facts[i].target;
    int holder = 0;
    if (target.state == State::Present && !(m_facts[i].source.state == State::Present && sameFile(target, m_facts[i].source))) {
      holder = sources.find(identityHash(target), [&](int other) { return sameFile(m_facts[moverIndex(other)].source, target); });
      if (holder == 0) holder = -1;
    }
    m_holder[at(row)] = holder;
  }
}

std::size_t RenameCheck::moverIndex(int row) const {
  return static_cast<std::size_t>(std::lower_bound(m_movers.begin(), m_movers.end(), row) - m_movers.begin());
}

void RenameCheck::markCycles(std::vector<unsigned char>& inCycle) const {
  inCycle.assign(m_kinds.size(), 0);
  std::vector<unsigned char> toWalk(m_kinds.size(), 0);
  for (int row : m_movers) toWalk[at(row)] = 1;
  const auto movingHolder = [&](int row) {
    const int holder = m_holder[at(row)];
    return holder > 0 && m_actions[at(holder)] == RowCheck::Rename ? holder : 0;
  };
  walkHolders(std::move(toWalk), m_movers, movingHolder, [&](const HolderWalk& walk) {
    for (std::size_t i = walk.cycleFrom; i < walk.rows.size(); ++i) inCycle[at(walk.rows[i])] = 1;
  });
}

void RenameCheck::classify() {
  for (std::size_t i = 0; i < m_kinds.size(); ++i) m_kinds[i] = m_actions[i];
  if (m_plan.orderSafe()) {
    classifyInSafeOrder();
  } else {
    classifyInRowOrder();
  }
  m_counts = {};
  for (std::size_t i = 1; i < m_kinds.size(); ++i) {
    const RowCheck kind = m_kinds[i];
    if (kind == RowCheck::Unchanged) {
      ++m_counts.unchanged;
    } else if (willMove(kind)) {
      ++m_counts.moves;
    } else {
      ++m_counts.problems;
      ++m_counts.groups[static_cast<std::size_t>(problemGroup(kind))];
    }
  }
}

RowFindings RenameCheck::diskFindings(std::size_t mover) const {
  RowFindings found;
  if (m_facts.empty()) return found;
  if (m_facts[mover].own != RowCheck::Rename) found.add(m_facts[mover].own);
  found.addIf(m_facts[mover].source.state != State::Present, RowCheck::SourceMissing);
  found.addIf(m_facts[mover].target.state == State::FolderMissing, RowCheck::TargetFolderMissing);
  return found;
}

RowCheck RenameCheck::moveKind(std::size_t mover) const {
  return !m_facts.empty() && m_facts[mover].source.device != m_facts[mover].target.folderDevice ? RowCheck::Copy
                                                                                               : RowCheck::Rename;
}

void RenameCheck::classifyInRowOrder() {
  std::vector<unsigned char> inCycle;
  markCycles(inCycle);
  // The rows in row order, as the run will meet them: a row's move succeeds when its file is
  // still there and its new path is free at its turn.
  std::vector<unsigned char> moves(m_kinds.size(), 0);
  RowIndex targets(m_movers.size());
  for (std::size_t i = 0; i < m_movers.size(); ++i) {
    if (i + kLookAhead < m_movers.size()) targets.prefetch(m_newHashes[i + kLookAhead]);
    const int row = m_movers[i];
    const SplitPath to = m_plan.newPath(row);
    const std::uint64_t toHash = m_newHashes[i];
    const int sameSource = m_sameSource[at(row)];
    const int holder = m_holder[at(row)];
    RowFindings found = diskFindings(i);
    found.addIf(sameSource != row && moves[at(sameSource)], RowCheck::SourceMovedEarlier);
    found.addIf(m_intoItself[at(row)] != 0 && inCycle[at(row)] == 0, RowCheck::IntoItself);
    found.addIf(targets.find(toHash, [&](int other) { return m_plan.newPath(other) == to; }) != 0, RowCheck::DuplicateTarget);
    found.addIf(inCycle[at(row)] != 0, RowCheck::Cycle);
    found.addIf(holder > row, RowCheck::ChainOrder);
    found.addIf(holder < 0 || (holder > 0 && holder < row && !moves[at(holder)]), RowCheck::TargetExists);
    const RowCheck kind = found.first(moveKind(i));
    m_kinds[at(row)] = kind;
    if (willMove(kind)) {
      moves[at(row)] = 1;
      targets.add(toHash, row, [&](int other) { return m_plan.newPath(other) == to; });
    }
  }
}

void RenameCheck::classifyInSafeOrder() {
  // First what each row shows on its own: of two rows with one file or one new path, the
  // earlier one in row order takes it (a row that cannot move claims no new path).
  // A row into itself moves only in a cycle, whose moves take its paths along; the cycles are
  // looked for only when there is such a row.
  std::vector<unsigned char> inCycle;
  if (std::find(m_intoItself.begin(), m_intoItself.end(), 1) != m_intoItself.end()) {
    markCycles(inCycle);
  } else {
    inCycle.assign(m_kinds.size(), 0);
  }
  RowIndex targets(m_movers.size());
  for (std::size_t i = 0; i < m_movers.size(); ++i) {
    const int row = m_movers[i];
    const SplitPath to = m_plan.newPath(row);
    RowFindings found = diskFindings(i);
    found.addIf(m_sameSource[at(row)] != row, RowCheck::SourceMovedEarlier);
    found.addIf(m_intoItself[at(row)] != 0 && inCycle[at(row)] == 0, RowCheck::IntoItself);
    found.addIf(found.none() && targets.add(m_newHashes[i], row, [&](int other) { return m_plan.newPath(other) == to; }) != row,
                RowCheck::DuplicateTarget);
    found.addIf(m_holder[at(row)] < 0, RowCheck::TargetExists);
    m_kinds[at(row)] = found.first(moveKind(i));
  }
  // Then a row whose new path holds another row's file moves when that row moves first, or
  // when the two are part of one cycle.
  std::vector<unsigned char> toWalk(m_kinds.size(), 0);
  for (int row : m_movers) toWalk[at(row)] = willMove(m_kinds[at(row)]) && m_holder[at(row)] > 0;
  walkHolders(std::move(toWalk), m_movers, [&](int row) { return m_holder[at(row)]; }, [&](const HolderWalk& walk) {
    if (walk.closesCycle() || willMove(m_kinds[at(walk.end)])) return;
    for (int row : walk.rows) m_kinds[at(row)] = RowCheck::TargetExists;
  });
}

int RenameCheck::nextProblem(int row) const {
  const int n = entryCount();
  for (int step = 1; step <= n; ++step) {
    const int candidate = (row + step - 1) % n + 1;
    if (isProblem(kind(candidate))) return candidate;
  }
  return 0;
}

}  // namespace tavisto
