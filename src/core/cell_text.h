#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavisto {

/// The text of one cell of the entry list, in eight bytes: texts of up to seven bytes are held
/// inline, longer ones in a shared, reference-counted block. A copy shares the block, so a
/// folder that 100,000 entries have in common is stored once. Blocks of short texts (names,
/// mostly) come from a pool of their own, eight bytes of header each and no more rounding than
/// to eight bytes; their memory is kept for later cells. Not thread-safe (one GUI thread).
class CellText {
 public:
  CellText() noexcept = default;
  explicit CellText(std::string_view text);
  CellText(const CellText& other) noexcept;
  CellText(CellText&& other) noexcept : m_bits(other.m_bits) { other.m_bits = 0; }
  CellText& operator=(const CellText& other) noexcept;
  CellText& operator=(CellText&& other) noexcept;
  ~CellText() { release(); }

  std::string_view view() const noexcept {
    if (isInline()) return {m_inline + 1, static_cast<std::size_t>(m_inline[0] >> 1)};
    if (m_bits == 0) return {};
    return {block()->data, block()->size};
  }
  bool empty() const noexcept { return m_bits == 0 || m_bits == 1; }

  static constexpr std::size_t kInlineCapacity = 7;

 private:
  struct Block {
    std::uint32_t size;
    std::uint32_t refs;
    char data[8];  // allocated to hold size bytes
  };
  static_assert(std::endian::native == std::endian::little,
                "the inline tag must share its byte with the pointer's low bit");

  bool isInline() const noexcept { return (m_bits & 1u) != 0; }
  Block* block() const noexcept { return reinterpret_cast<Block*>(m_bits); }
  void release() noexcept;

  union {
    std::uintptr_t m_bits = 0;
    char m_inline[8];  // m_inline[0] = length << 1 | 1, then the bytes
  };
};

static_assert(sizeof(CellText) == 8);

}  // namespace tavisto
