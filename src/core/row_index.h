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
    m_slots.resize(size);
    m_mask = size - 1;
  }

  /// The row stored under an equal key (same(row) true), or 0.
  template <typename Same>
  int find(std::uint64_t hash, Same same) const {
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
      const Slot& at = m_slots[slot];
      if (at.row == 0) return 0;
      if (at.tag == tag && same(at.row)) return at.row;
    }
  }

  /// Stores the row unless a row is stored under an equal key already; returns the row that is
  /// stored under the key now.
  template <typename Same>
  int add(std::uint64_t hash, int row, Same same) {
    const std::uint32_t tag = tagOf(hash);
    std::size_t slot = hash & m_mask;
    for (; m_slots[slot].row != 0; slot = (slot + 1) & m_mask) {
      if (m_slots[slot].tag == tag && same(m_slots[slot].row)) return m_slots[slot].row;
    }
    m_slots[slot] = {tag, row};
    return row;
  }

 private:
  // A slot holds the row and the hash's upper half, which the slot's place does not tell.
  struct Slot {
    std::uint32_t tag = 0;
    int row = 0;
  };
  static std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  std::vector<Slot> m_slots;
  std::size_t m_mask = 0;
};

}  // namespace tavisto
