#include "core/name_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace tavisto {

namespace {

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
unsigned char folded(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c; }

// Compares the runs of digits that start at a[i] and b[j] by their value, and moves i and j past
// them; below zero, zero or above zero as a's run is smaller, equal or greater.
int compareNumbers(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j) {
  while (i < a.size() && a[i] == '0') ++i;
  while (j < b.size() && b[j] == '0') ++j;
  const std::size_t aStart = i;
  const std::size_t bStart = j;
  while (i < a.size() && isDigit(static_cast<unsigned char>(a[i]))) ++i;
  while (j < b.size() && isDigit(static_cast<unsigned char>(b[j]))) ++j;
  const std::size_t aLength = i - aStart;
  const std::size_t bLength = j - bStart;
  if (aLength != bLength) return aLength < bLength ? -1 : 1;
  return a.substr(aStart, aLength).compare(b.substr(bStart, bLength));
}

// The first sixteen bytes of the name's key, highest first, zeros after its end: every byte
// folded as comesBeforeByName folds it, every run of digits as '0', its length without leading
// zeros (one byte; 255 for any longer) and those digits. Keys compare as their names do, but
// for the ties that comesBeforeByName breaks further.
std::pair<std::uint64_t, std::uint64_t> keyOf(std::string_view name) {
  unsigned char key[16] = {};
  std::size_t filled = 0;
  const auto put = [&](unsigned char c) {
    if (filled < sizeof key) key[filled++] = c;
  };
  for (std::size_t i = 0; i < name.size() && filled < sizeof key;) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (!isDigit(c)) {
      put(folded(c));
      ++i;
      continue;
    }
    while (i < name.size() && name[i] == '0') ++i;
    const std::size_t start = i;
    while (i < name.size() && isDigit(static_cast<unsigned char>(name[i]))) ++i;
    put('0');
    put(static_cast<unsigned char>(std::min<std::size_t>(i - start, 0xff)));
    for (std::size_t d = start; d < i; ++d) put(static_cast<unsigned char>(name[d]));
  }
  std::uint64_t head = 0;
  std::uint64_t next = 0;
  for (std::size_t b = 0; b < 8; ++b) {
    head = head << 8 | key[b];
    next = next << 8 | key[b + 8];
  }
  return {head, next};
}

}  // namespace

void SortedNames::add(std::string_view name) {
  const auto [head, next] = keyOf(name);
  m_order.push_back({head, next, m_text.size(), name.size()});
  m_text.append(name);
}

void SortedNames::sort() {
  std::sort(m_order.begin(), m_order.end(), [this](const Key& a, const Key& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    return comesBeforeByName(name(a), name(b));
  });
}

bool comesBeforeByName(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[j]);
    if (isDigit(x) && isDigit(y)) {
      if (const int order = compareNumbers(a, i, b, j); order != 0) return order < 0;
      continue;
    }
    if (folded(x) != folded(y)) return folded(x) < folded(y);
    ++i;
    ++j;
  }
  if (i < a.size() || j < b.size()) return j < b.size();
  return a < b;
}

}  // namespace tavisto
