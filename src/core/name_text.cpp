#include "core/name_text.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tavisto {

namespace {

constexpr unsigned char kLead = 0xEE;  // the first byte of every U+EF00..U+EFFF
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

unsigned char byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

bool inRange(std::string_view s, std::size_t i, unsigned char low, unsigned char high) {
  return i < s.size() && byteAt(s, i) >= low && byteAt(s, i) <= high;
}

/// The length of the valid UTF-8 sequence that starts at i; 0 when the byte at i starts none.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
  const unsigned char b = byteAt(s, i);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return inRange(s, i + 1, 0x80, 0xBF) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    // E0 would be overlong below A0; ED would encode a surrogate from A0 on.
    const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = b == 0xED ? 0x9F : 0xBF;
    return inRange(s, i + 1, low, high) && inRange(s, i + 2, 0x80, 0xBF) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    // F0 would be overlong below 90; F4 would pass U+10FFFF from 90 on.
    const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
    return inRange(s, i + 1, low, high) && inRange(s, i + 2, 0x80, 0xBF) && inRange(s, i + 3, 0x80, 0xBF) ? 4
                                                                                                          : 0;
  }
  return 0;
}

bool isEditedAsByte(char c) { return c == '\n' || c == '\r' || c == '\t' || c == '\x1a'; }
bool isJournalledAsByte(char c) { return c == '\n' || c == '\r' || c == '\x1a'; }

void appendByteCodePoint(std::string& text, unsigned char byte) {
  text += static_cast<char>(kLead);
  text += static_cast<char>(0xBC | (byte >> 6));
  text += static_cast<char>(0x80 | (byte & 0x3F));
}

/// The byte that the code point at i stands for, or -1 when no U+EF00..U+EFFF starts there.
/// 0xEE is never a continuation byte, so the sequence is valid wherever it stands.
int byteCodePointAt(std::string_view s, std::size_t i) {
  if (byteAt(s, i) != kLead || !inRange(s, i + 1, 0xBC, 0xBF) || !inRange(s, i + 2, 0x80, 0xBF)) return -1;
  return (byteAt(s, i + 1) & 0x03) << 6 | (byteAt(s, i + 2) & 0x3F);
}

/// Replaces, in place, each code point at which byteFor gives a byte by that byte.
template <typename ByteFor>
void replaceCodePoints(std::string& text, ByteFor byteFor) {
  std::size_t to = text.find(static_cast<char>(kLead));
  if (to == std::string::npos) return;
  for (std::size_t from = to; from < text.size();) {
    const int byte = byteCodePointAt(text, from);
    if (byte >= 0 && byteFor(static_cast<unsigned char>(byte))) {
      text[to++] = static_cast<char>(byte);
      from += 3;
    } else {
      text[to++] = text[from++];
    }
  }
  text.resize(to);
}

}  // namespace

bool holdsByteCodePoint(std::string_view name) {
  for (std::size_t i = name.find(static_cast<char>(kLead)); i != std::string_view::npos;
       i = name.find(static_cast<char>(kLead), i + 1)) {
    if (byteCodePointAt(name, i) >= 0) return true;
  }
  return false;
}

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = sequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void appendNameText(std::string& text, std::string_view name) {
  std::size_t plain = 0;  // the start of the bytes not yet appended
  for (std::size_t i = 0; i < name.size();) {
    // ASCII is most of most names: it is skipped a byte at a time.
    const unsigned char b = byteAt(name, i);
    if (b >= 0x20 && b < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = sequenceLength(name, i);
    if (length != 0 && !isEditedAsByte(name[i])) {
      i += length;
      continue;
    }
    text.append(name, plain, i - plain);
    appendByteCodePoint(text, b);
    plain = ++i;
  }
  text.append(name, plain);
}

void appendByteCodePoints(std::string& text, std::string_view bytes) {
  for (char byte : bytes) appendByteCodePoint(text, static_cast<unsigned char>(byte));
}

std::string nameText(std::string_view name) {
  std::string text;
  appendNameText(text, name);
  return text;
}

void toNameBytes(std::string& text) {
  replaceCodePoints(text, [](unsigned char) { return true; });
}

std::string nameBytes(std::string_view text) {
  std::string bytes(text);
  toNameBytes(bytes);
  return bytes;
}

bool isDamagedNameText(std::string_view text, std::string_view name) {
  // The text is followed piece by piece of the name, with every place in it where the text
  // read so far can end: a run of invalid bytes may stand for several lengths.
  std::vector<std::size_t> ends{0};
  std::vector<std::size_t> next;
  std::string piece;
  for (std::size_t i = 0; i < name.size() && !ends.empty();) {
    next.clear();
    piece.clear();
    std::size_t run = 0;
    while (i < name.size() && sequenceLength(name, i) == 0) {
      appendByteCodePoint(piece, byteAt(name, i));
      ++run;
      ++i;
    }
    if (run == 0) {
      const std::size_t length = sequenceLength(name, i);
      appendNameText(piece, name.substr(i, length));
      i += length;
    }
    for (const std::size_t at : ends) {
      if (text.substr(at).starts_with(piece)) next.push_back(at + piece.size());
      std::size_t end = at;
      for (std::size_t count = 0; count < run && text.substr(end).starts_with(kReplacement); ++count) {
        end += kReplacement.size();
        next.push_back(end);
      }
    }
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    ends.swap(next);
  }
  return std::binary_search(ends.begin(), ends.end(), text.size());
}

bool holdsJournalCodePoint(std::string_view path) {
  for (std::size_t i = path.find(static_cast<char>(kLead)); i != std::string_view::npos;
       i = path.find(static_cast<char>(kLead), i + 1)) {
    const int byte = byteCodePointAt(path, i);
    if (byte >= 0 && isJournalledAsByte(static_cast<char>(byte))) return true;
  }
  return false;
}

void appendJournalText(std::string& line, std::string_view path) {
  // Nearly every path holds none of the three bytes: three byte searches tell it quickly.
  constexpr auto npos = std::string_view::npos;
  if (path.find('\n') == npos && path.find('\r') == npos && path.find('\x1a') == npos) {
    line += path;
    return;
  }
  std::size_t plain = 0;
  for (std::size_t i = path.find_first_of(std::string_view("\n\r\x1a", 3)); i != std::string_view::npos;
       i = path.find_first_of(std::string_view("\n\r\x1a", 3), i + 1)) {
    line.append(path, plain, i - plain);
    appendByteCodePoint(line, byteAt(path, i));
    plain = i + 1;
  }
  line.append(path, plain);
}

void toJournalPath(std::string& line) {
  replaceCodePoints(line, [](unsigned char byte) { return isJournalledAsByte(static_cast<char>(byte)); });
}

}  // namespace tavisto
