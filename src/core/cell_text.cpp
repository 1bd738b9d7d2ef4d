#include "core/cell_text.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace tavisto {

namespace {

constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kGranule = 8;
// Blocks up to this size come from the pool; a name of up to 56 bytes fits.
constexpr std::size_t kLargestPooled = 64;
constexpr std::size_t kSlabBytes = 64 * 1024;

std::size_t blockBytes(std::size_t textSize) {
  return (kHeaderBytes + textSize + kGranule - 1) / kGranule * kGranule;
}

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every block is its own allocation, so that a use after free
// is still found.
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// A free list per block size, carved from slabs that are never given back: the cells of one
// load are freed when the next load writes its cells, which reuse them. Plain data with no
// destructor, so that cells freed while the program ends still find it.
struct FreeBlock {
  FreeBlock* next;
};
struct Pool {
  FreeBlock* free[kLargestPooled / kGranule + 1];
  char* slabNext;
  char* slabEnd;
};
Pool g_pool;

void* allocateBlock(std::size_t bytes) {
  if (!kPooled || bytes > kLargestPooled) {
    void* memory = std::malloc(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
  }
  FreeBlock*& head = g_pool.free[bytes / kGranule];
  if (head != nullptr) {
    FreeBlock* block = head;
    head = block->next;
    return block;
  }
  if (static_cast<std::size_t>(g_pool.slabEnd - g_pool.slabNext) < bytes) {
    auto* slab = static_cast<char*>(std::malloc(kSlabBytes));
    if (slab == nullptr) throw std::bad_alloc();
    g_pool.slabNext = slab;
    g_pool.slabEnd = slab + kSlabBytes;
  }
  void* block = g_pool.slabNext;
  g_pool.slabNext += bytes;
  return block;
}

void freeBlock(void* block, std::size_t bytes) {
  if (!kPooled || bytes > kLargestPooled) {
    std::free(block);
    return;
  }
  FreeBlock*& head = g_pool.free[bytes / kGranule];
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = head;
  head = freed;
}

}  // namespace

CellText::CellText(std::string_view text) {
  static_assert(offsetof(Block, data) == kHeaderBytes);
  if (text.empty()) return;
  if (text.size() <= kInlineCapacity) {
    m_inline[0] = static_cast<char>(text.size() << 1 | 1u);
    std::memcpy(m_inline + 1, text.data(), text.size());
    return;
  }
  // A cell of 4 GiB or more cannot be held; no name or line of a real list comes near it.
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  auto* b = static_cast<Block*>(allocateBlock(blockBytes(text.size())));
  b->size = static_cast<std::uint32_t>(text.size());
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
  Block* b = block();
  if (--b->refs == 0) freeBlock(b, blockBytes(b->size));
  m_bits = 0;
}

}  // namespace tavisto
