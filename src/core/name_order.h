#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavisto {

/// The order in which a folder's entries are listed, the way file managers sort names: runs of
/// digits compare by their value (photo_2 before photo_10), letters A to Z without regard to
/// their case, every other byte by its value (so UTF-8 text by code point). Names that this
/// leaves equal (file.TXT, file.txt; 007, 7) fall back to their bytes, so the order is total.
bool comesBeforeByName(std::string_view a, std::string_view b);

/// Names gathered to be listed in the order of comesBeforeByName. Each name is read once, as it
/// is added, into the first sixteen bytes of a key that compares in that order, so that the sort
/// mostly compares keys; the names are kept one after another in one block.
class SortedNames {
 public:
  void add(std::string_view name);
  /// Sorts the names added so far.
  void sort();

  std::size_t size() const { return m_order.size(); }
  std::string_view operator[](std::size_t i) const { return name(m_order[i]); }

 private:
  struct Key {
    std::uint64_t head;  // the key's first eight bytes, highest first, zeros after its end
    std::uint64_t next;  // its next eight bytes
    std::size_t start;   // where the name lies in m_text
    std::size_t size;
  };
  std::string_view name(const Key& key) const { return std::string_view(m_text).substr(key.start, key.size); }

  std::string m_text;
  std::vector<Key> m_order;
};

}  // namespace tavisto
