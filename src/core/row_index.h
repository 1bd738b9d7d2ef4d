#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavisto {

/// Rows by a key of the caller's (a path, a file's number), in a hash table of fixed size that
/// holds only row numbers and hash bits: the caller tells whether a stored row's key is the one
/// looked for. Rows are numbers above 0.
class RowIndex {
 public:
  /// Room for up to `rows` rows, two thirds full at most.
  explicit RowIndex(std::size_t rows) : m_slots(rows + rows / 2 + 16, 0) {}

  /// Asks the processor to bring the hash's first slot near, for a look-up soon after.
  void prefetch(std::uint64_t hash) const {
#if defined(__GNUC__)
    __builtin_prefetch(&m_slots[home(hash)]);
#else
    (void)hash;
#endif
  }

  /// The row stored under an equal key (same(row) true), or 0.
  template <typename Same>
  int find(std::uint64_t hash, Same same) const {
    const std::uint64_t tag = tagOf(hash);
    for (std::size_t slot = home(hash);; slot = next(slot)) {
      const std::uint64_t stored = m_slots[slot];
      if (stored == 0) return 0;
      if ((stored & kTagMask) == tag && same(rowOf(stored))) return rowOf(stored);
    }
  }

  /// Stores the row unless a row is stored under an equal key already; returns the row that is
  /// stored under the key now.
  template <typename Same>
  int add(std::uint64_t hash, int row, Same same) {
    const std::uint64_t tag = tagOf(hash);
    std::size_t slot = home(hash);
    for (; m_slots[slot] != 0; slot = next(slot)) {
      if ((m_slots[slot] & kTagMask) == tag && same(rowOf(m_slots[slot]))) return rowOf(m_slots[slot]);
    }
    m_slots[slot] = tag | static_cast<std::uint32_t>(row);
    return row;
  }

 private:
  // A slot holds the row in its low half and the hash's low half (which the slot's place does
  // not tell) in its high half; 0 is an empty slot, as no row is 0.
  static constexpr std::uint64_t kTagMask = 0xFFFFFFFF00000000ULL;
  static std::uint64_t tagOf(std::uint64_t hash) { return hash << 32; }
  static int rowOf(std::uint64_t slot) { return static_cast<int>(slot & 0xFFFFFFFFULL); }
  // The hash's high half scaled to the table's size.
  std::size_t home(std::uint64_t hash) const { return static_cast<std::size_t>(((hash >> 32) * m_slots.size()) >> 32); }
  std::size_t next(std::size_t slot) const { return slot + 1 == m_slots.size() ? 0 : slot + 1; }

  std::vector<std::uint64_t> m_slots;
};

}  // namespace tavisto
