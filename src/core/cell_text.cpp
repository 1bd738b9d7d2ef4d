#include "core/cell_text.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace tavisto {

namespace {

using Count = std::uint16_t;
constexpr Count kMostOwners = std::numeric_limits<Count>::max();
constexpr std::size_t kGranule = 2;
// Blocks up to this size come from the pool; a name of up to 61 bytes fits.
constexpr std::size_t kLargestPooled = 64;
constexpr std::size_t kSlabBytes = 64 * 1024;

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every block is its own allocation, so that a use after free
// is still found.
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// A free list per block size, carved from slabs that are never given back: the cells of one
// load are freed when the next load writes its cells, which reuse them. Plain data with no
// destructor, so that cells freed while the program ends still find it. A free block keeps the
// next one's address in its first bytes, which need not be aligned for a pointer.
struct Pool {
  unsigned char* free[kLargestPooled / kGranule + 1];
  unsigned char* slabNext;
  unsigned char* slabEnd;
};
Pool g_pool;

unsigned char* nextFree(const unsigned char* block) {
  unsigned char* next;
  std::memcpy(&next, block, sizeof next);
  return next;
}

unsigned char* allocateBlock(std::size_t bytes) {
  if (!kPooled || bytes > kLargestPooled) {
    void* memory = std::malloc(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<unsigned char*>(memory);
  }
  unsigned char*& head = g_pool.free[bytes / kGranule];
  if (head != nullptr) {
    unsigned char* block = head;
    head = nextFree(block);
    return block;
  }
  if (static_cast<std::size_t>(g_pool.slabEnd - g_pool.slabNext) < bytes) {
    auto* slab = static_cast<unsigned char*>(std::malloc(kSlabBytes));
    if (slab == nullptr) throw std::bad_alloc();
    g_pool.slabNext = slab;
    g_pool.slabEnd = slab + kSlabBytes;
  }
  unsigned char* block = g_pool.slabNext;
  g_pool.slabNext += bytes;
  return block;
}

void freeBlock(unsigned char* block, std::size_t bytes) {
  if (!kPooled || bytes > kLargestPooled) {
    std::free(block);
    return;
  }
  unsigned char*& head = g_pool.free[bytes / kGranule];
  std::memcpy(block, &head, sizeof head);
  head = block;
}

Count owners(const unsigned char* block) {
  Count count;
  std::memcpy(&count, block, sizeof count);
  return count;
}

void setOwners(unsigned char* block, Count count) { std::memcpy(block, &count, sizeof count); }

}  // namespace

std::size_t CellText::blockBytes(std::size_t textSize) noexcept {
  const std::size_t header = textSize < kLongSize ? kShortHeader : kLongHeader;
  return (header + textSize + kGranule - 1) / kGranule * kGranule;
}

CellText::CellText(std::string_view text) {
  if (text.empty()) return;
  if (text.size() <= kInlineCapacity) {
    char bytes[sizeof m_bits] = {static_cast<char>(text.size() << 1 | 1u)};
    std::memcpy(bytes + 1, text.data(), text.size());
    m_bits = std::bit_cast<std::uintptr_t>(bytes);
    return;
  }
  // A cell of 4 GiB or more cannot be held; no name or line of a real list comes near it.
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  const bool isShort = text.size() < kLongSize;
  const std::size_t header = isShort ? kShortHeader : kLongHeader;
  // The smallest block (eight bytes of text) has room for a free list's link.
  static_assert(kShortHeader + kInlineCapacity + 1 >= sizeof(void*));
  unsigned char* b = allocateBlock(blockBytes(text.size()));
  setOwners(b, 1);
  if (isShort) {
    b[kSizeOffset] = static_cast<unsigned char>(text.size());
  } else {
    b[kSizeOffset] = kLongSize;
    const auto size = static_cast<std::uint32_t>(text.size());
    std::memcpy(b + kShortHeader, &size, sizeof size);
  }
  std::memcpy(b + header, text.data(), text.size());
  m_bits = reinterpret_cast<std::uintptr_t>(b);
}

CellText::CellText(const CellText& other) : m_bits(other.m_bits) {
  if (isInline() || m_bits == 0) return;
  const Count count = owners(block());
  if (count == kMostOwners) {
    m_bits = 0;
    CellText fresh(other.view());
    setOwners(fresh.block(), 2);
    setOwners(other.block(), count - 1);
    m_bits = other.m_bits = fresh.m_bits;
    fresh.m_bits = 0;
    return;
  }
  setOwners(block(), count + 1);
}

CellText& CellText::operator=(const CellText& other) {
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
  unsigned char* b = block();
  const Count count = owners(b);
  if (count == 1) {
    freeBlock(b, blockBytes(view().size()));
  } else {
    setOwners(b, count - 1);
  }
  m_bits = 0;
}

}  // namespace tavisto
