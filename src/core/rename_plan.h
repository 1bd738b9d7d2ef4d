#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/row_check.h"

namespace tavisto {

class EntryList;
class OwnPlaces;
struct Workspace;

/// A path held as a folder (ending in '/', or empty) and a name, as the list's cells hold it.
struct SplitPath {
  std::string_view folder;
  std::string_view name;

  std::size_t size() const { return folder.size() + name.size(); }
  void appendTo(std::string& out) const;
  /// Whether the two paths are the same bytes, wherever each is split.
  friend bool operator==(SplitPath a, SplitPath b);
  /// A hash of the path's bytes, the same wherever it is split.
  std::uint64_t hash() const;
};

/// What the rename run does with each row: the old path, the new path and whether the row is
/// unchanged, refused or moved. The paths are read from the list when asked, so the plan
/// costs no memory; whether folders are edited and whether the run is order-safe are read
/// once, when the plan is made. The rename run, the check before it and the order-safe run all
/// walk the same plan.
class RenamePlan {
 public:
  /// Given the program's own places, the plan also refuses, at each question, a row whose old
  /// or new path names one of them on the disk now; without, it tells what the list alone tells.
  explicit RenamePlan(const Workspace& workspace, OwnPlaces* ownPlaces = nullptr);

  const Workspace& workspace() const { return m_workspace; }
  /// Rows run from 1 to entryCount().
  int entryCount() const;
  SplitPath oldPath(int row) const;
  SplitPath newPath(int row) const;
  /// Unchanged, a refusal (see isRefusal) or Rename: everything the list (and the own places)
  /// tell; whether the move can succeed is for the check (RenameCheck) to say.
  RowCheck action(int row) const;
  /// Whether the run orders its moves so that chains and cycles succeed (with temporary names).
  bool orderSafe() const { return m_orderSafe; }
  /// Whether the other plan reads the same list with the same options, so that a check of one
  /// is a check of the other while the list stays as it is.
  bool readsAs(const RenamePlan& other) const {
    return &m_entries == &other.m_entries && m_foldersEdited == other.m_foldersEdited && m_orderSafe == other.m_orderSafe;
  }

 private:
  const Workspace& m_workspace;
  const EntryList& m_entries;
  OwnPlaces* m_ownPlaces;
  bool m_foldersEdited;
  bool m_orderSafe;
  mutable std::string m_buffer;  // a path put together, kept for its capacity
};

}  // namespace tavisto
