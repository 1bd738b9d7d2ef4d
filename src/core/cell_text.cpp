#include "core/cell_text.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace tavisto {

CellText::CellText(std::string_view text) {
  if (text.empty()) return;
  if (text.size() <= kInlineCapacity) {
    m_inline[0] = static_cast<char>(text.size() << 1 | 1u);
    std::memcpy(m_inline + 1, text.data(), text.size());
    return;
  }
  void* memory = std::malloc(offsetof(Block, data) + text.size());
  if (memory == nullptr) throw std::bad_alloc();
  auto* b = static_cast<Block*>(memory);
  b->size = text.size();
  b->refs = 1;
  std::memcpy(b->data, text.data(), text.size());
  m_bits = reinterpret_cast<std::uintptr_t>(b);
}

CellText::CellText(const CellText& other) noexcept : m_bits(other.m_bits) {
  if (!isInline() && m_bits != 0) ++block()->refs;
}

CellText& CellText::operator=(const CellText& other) noexcept {
  if (this == &other) return *this;
  CellText copy(other);
  return *this = std::move(copy);
}

CellText& CellText::operator=(CellText&& other) noexcept {
  if (this == &other) return *this;
  release();
  m_bits = other.m_bits;
  other.m_bits = 0;
  return *this;
}

void CellText::release() noexcept {
  if (isInline() || m_bits == 0) return;
  if (--block()->refs == 0) std::free(block());
  m_bits = 0;
}

}  // namespace tavisto
