#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavisto {

/// The text of one cell of the entry list, in eight bytes: texts of up to seven bytes are held
/// inline, longer ones in a shared, reference-counted block. A copy shares the block, so a
/// folder that 100,000 entries have in common is stored once. A block carries three bytes of
/// header for a text shorter than 255 bytes (seven for a longer one) and is rounded to two
/// bytes, so a 15-byte name takes 18; blocks of short texts come from a pool of their own and
/// their memory is kept for later cells. Not thread-safe (one GUI thread).
class CellText {
 public:
  CellText() noexcept = default;
  explicit CellText(std::string_view text);
  /// Shares the block. When the block already has as many owners as its count can hold, the
  /// copy and its source move on together to a fresh block of the same text, so that the copies
  /// that follow share again.
  CellText(const CellText& other);
  CellText(CellText&& other) noexcept : m_bits(other.m_bits) { other.m_bits = 0; }
  CellText& operator=(const CellText& other);
  CellText& operator=(CellText&& other) noexcept;
  ~CellText() { release(); }

  std::string_view view() const noexcept {
    if (isInline()) return {inlineBytes() + 1, static_cast<std::size_t>((m_bits & 0xffu) >> 1)};
    if (m_bits == 0) return {};
    const auto* b = block();
    const unsigned char size = b[kSizeOffset];
    if (size != kLongSize) return {reinterpret_cast<const char*>(b) + kShortHeader, size};
    std::uint32_t longSize;
    std::memcpy(&longSize, b + kShortHeader, sizeof longSize);
    return {reinterpret_cast<const char*>(b) + kLongHeader, longSize};
  }
  bool empty() const noexcept { return m_bits == 0 || m_bits == 1; }

  static constexpr std::size_t kInlineCapacity = 7;

 private:
  // A block: the owner count (two bytes), the size (one byte; kLongSize means that four bytes
  // of size follow), then the text. Blocks start on even addresses, which keeps the low bit of
  // the pointer free for the inline tag.
  static constexpr std::size_t kSizeOffset = 2;
  static constexpr std::size_t kShortHeader = 3;
  static constexpr std::size_t kLongHeader = 7;
  static constexpr unsigned char kLongSize = 255;
  static_assert(std::endian::native == std::endian::little,
                "the inline tag must share its byte with the pointer's low bit");

  bool isInline() const noexcept { return (m_bits & 1u) != 0; }
  unsigned char* block() const noexcept { return reinterpret_cast<unsigned char*>(m_bits); }
  static std::size_t blockBytes(std::size_t textSize) noexcept;
  void release() noexcept;

  // An inline text lives in the bytes of m_bits itself, read through a char pointer (which may
  // look at the bytes of any object): byte 0 is length << 1 | 1, the text follows.
  const char* inlineBytes() const noexcept { return reinterpret_cast<const char*>(&m_bits); }

  // A block's address, or an inline text. Mutable for the copy that moves its source to a
  // fresh block; the text stays the same.
  mutable std::uintptr_t m_bits = 0;
};

static_assert(sizeof(CellText) == 8);

}  // namespace tavisto
