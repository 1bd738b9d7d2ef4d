#include "core/rename_check.h"

#include <algorithm>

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
  // Every moving row points at most at one other (the row whose file holds its new path), so
  // each walk along the pointers ends in a row seen before: on the walk itself it closed a cycle.
  enum : unsigned char { kUnseen, kOnWalk, kDone };
  std::vector<unsigned char> state(m_kinds.size(), kUnseen);
  std::vector<int> walk;
  inCycle.assign(m_kinds.size(), 0);
  const auto next = [&](int row) {
    const int holder = m_holder[at(row)];
    return holder > 0 && m_actions[at(holder)] == RowCheck::Rename ? holder : 0;
  };
  for (int start : m_movers) {
    walk.clear();
    int row = start;
    while (row != 0 && state[at(row)] == kUnseen) {
      state[at(row)] = kOnWalk;
      walk.push_back(row);
      row = next(row);
    }
    if (row != 0 && state[at(row)] == kOnWalk) {
      int member = row;
      do {
        inCycle[at(member)] = 1;
        member = next(member);
      } while (member != row);
    }
    for (int seen : walk) state[at(seen)] = kDone;
  }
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

RowCheck RenameCheck::diskKind(std::size_t mover, RowCheck kind) const {
  if (m_facts.empty()) return kind;
  if (m_facts[mover].own != RowCheck::Rename) return m_facts[mover].own;
  if (m_facts[mover].source.state != State::Present) return RowCheck::SourceMissing;
  if (m_facts[mover].target.state == State::FolderMissing) return RowCheck::TargetFolderMissing;
  return kind;
}

void RenameCheck::classifyInRowOrder() {
  std::vector<unsigned char> inCycle;
  markCycles(inCycle);
  // The rows in row order, as the run will meet them: a row's move succeeds when its file is
  // still there and its new path is free at its turn.
  std::vector<unsigned char> moves(m_kinds.size(), 0);
  RowIndex targets(m_movers.size());
  const bool lookedOnDisk = !m_facts.empty();
  for (std::size_t i = 0; i < m_movers.size(); ++i) {
    if (i + kLookAhead < m_movers.size()) targets.prefetch(m_newHashes[i + kLookAhead]);
    const int row = m_movers[i];
    const SplitPath to = m_plan.newPath(row);
    const std::uint64_t toHash = m_newHashes[i];
    const int sameSource = m_sameSource[at(row)];
    const int holder = m_holder[at(row)];
    RowCheck kind = RowCheck::Rename;
    if (lookedOnDisk && m_facts[i].own != RowCheck::Rename) {
      kind = m_facts[i].own;
    } else if (lookedOnDisk && m_facts[i].source.state != State::Present) {
      kind = RowCheck::SourceMissing;
    } else if (sameSource != row && moves[at(sameSource)]) {
      kind = RowCheck::SourceMovedEarlier;
    } else if (lookedOnDisk && m_facts[i].target.state == State::FolderMissing) {
      kind = RowCheck::TargetFolderMissing;
    } else if (targets.find(toHash, [&](int other) { return m_plan.newPath(other) == to; }) != 0) {
      kind = RowCheck::DuplicateTarget;
    } else if (inCycle[at(row)]) {
      kind = RowCheck::Cycle;
    } else if (holder > 0 && !(holder < row && moves[at(holder)])) {
      kind = holder > row ? RowCheck::ChainOrder : RowCheck::TargetExists;
    } else if (holder < 0) {
      kind = RowCheck::TargetExists;
    } else if (lookedOnDisk && m_facts[i].source.device != m_facts[i].target.folderDevice) {
      kind = RowCheck::Copy;
    }
    m_kinds[at(row)] = kind;
    if (willMove(kind)) {
      moves[at(row)] = 1;
      targets.add(toHash, row, [&](int other) { return m_plan.newPath(other) == to; });
    }
  }
}

void RenameCheck::classifyInSafeOrder() {
  // First what each row shows on its own: of two rows with one file or one new path, the
  // earlier one in row order takes it.
  RowIndex targets(m_movers.size());
  for (std::size_t i = 0; i < m_movers.size(); ++i) {
    const int row = m_movers[i];
    const SplitPath to = m_plan.newPath(row);
    const auto kindOf = [&] {
      if (const RowCheck onDisk = diskKind(i, RowCheck::Rename); onDisk != RowCheck::Rename) return onDisk;
      if (m_sameSource[at(row)] != row) return RowCheck::SourceMovedEarlier;
      if (targets.add(m_newHashes[i], row, [&](int other) { return m_plan.newPath(other) == to; }) != row) {
        return RowCheck::DuplicateTarget;
      }
      if (m_holder[at(row)] < 0) return RowCheck::TargetExists;
      if (!m_facts.empty() && m_facts[i].source.device != m_facts[i].target.folderDevice) return RowCheck::Copy;
      return RowCheck::Rename;
    };
    m_kinds[at(row)] = kindOf();
  }
  // Then a row whose new path holds another row's file moves when that row moves first, or
  // when the two are part of one cycle.
  enum : unsigned char { kResolved, kPending, kOnWalk };
  std::vector<unsigned char> state(m_kinds.size(), kResolved);
  for (int row : m_movers) {
    if (willMove(m_kinds[at(row)]) && m_holder[at(row)] > 0) state[at(row)] = kPending;
  }
  std::vector<int> walk;
  for (int start : m_movers) {
    walk.clear();
    int row = start;
    while (state[at(row)] == kPending) {
      state[at(row)] = kOnWalk;
      walk.push_back(row);
      row = m_holder[at(row)];
    }
    const bool moves = state[at(row)] == kOnWalk || willMove(m_kinds[at(row)]);
    for (int seen : walk) {
      if (!moves) m_kinds[at(seen)] = RowCheck::TargetExists;
      state[at(seen)] = kResolved;
    }
  }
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
