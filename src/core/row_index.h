#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavisto {

/// Rows by a key of the caller's (a path, a file's number), in a hash table of fixed size that
/// holds only row numbers and hashes: the caller tells whether a stored row's key is the one
/// looked for. Rows are numbers above 0.
class RowIndex {
 public:
  /// Room for up to `rows` rows.
  explicit RowIndex(std::size_t rows) {
    std::size_t size = 16;
    while (size < rows * 2) size *= 2;
    m_hashes.resize(size);
    m_rows.resize(size);
    m_mask = size - 1;
  }

  /// The row stored under an equal key (same(row) true), or 0.
  template <typename Same>
  int find(std::uint64_t hash, Same same) const {
    for (std::size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
      if (m_rows[slot] == 0) return 0;
      if (m_hashes[slot] == hash && same(m_rows[slot])) return m_rows[slot];
    }
  }

  /// Stores the row unless a row is stored under an equal key already; returns the row that is
  /// stored under the key now.
  template <typename Same>
  int add(std::uint64_t hash, int row, Same same) {
    std::size_t slot = hash & m_mask;
    for (; m_rows[slot] != 0; slot = (slot + 1) & m_mask) {
      if (m_hashes[slot] == hash && same(m_rows[slot])) return m_rows[slot];
    }
    m_hashes[slot] = hash;
    m_rows[slot] = row;
    return row;
  }

 private:
  std::vector<std::uint64_t> m_hashes;
  std::vector<int> m_rows;
  std::size_t m_mask = 0;
};

}  // namespace tavisto
