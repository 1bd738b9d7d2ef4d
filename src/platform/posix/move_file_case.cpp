// Case-only renames on file systems that fold letter case.
#include <dirent.h>
#include <errno.h>
#include <locale.h>
#include <stdio.h>
#include <wctype.h>

#include <cstdint>
#include <string_view>

#include "core/path_parts.h"
#include "platform/posix/move_file_steps.h"

namespace tavisto {

namespace {

// The code point that starts at bytes[i] and its length in bytes; length 0 where the bytes
// are not valid UTF-8 there.
struct CodePoint {
  std::uint32_t value;
  std::size_t length;
};

CodePoint decodeAt(std::string_view bytes, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1Fu, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0Fu, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07u, smallest = 0x10000;
  } else {
    return {0, 0};
  }
  if (i + length > bytes.size()) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {0, 0};
    value = value << 6 | (byte(k) & 0x3Fu);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {0, 0};
  return {value, length};
}

// The system's letter case table for Unicode, whatever the program's own locale.
locale_t unicodeLocale() {
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

std::uint32_t lowerCase(std::uint32_t value) {
  if (value < 0x80) return value >= 'A' && value <= 'Z' ? value + ('a' - 'A') : value;
  const locale_t locale = unicodeLocale();
  if (locale == static_cast<locale_t>(nullptr)) return value;
  return static_cast<std::uint32_t>(::towlower_l(static_cast<wint_t>(value), locale));
}

// How many of the two names the folder's listing holds, byte for byte; 2 when the folder
// cannot be listed, which tells nothing either way.
int spellingsListed(const std::string& folder, std::string_view a, std::string_view b) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return 2;
  int listed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (a == entry->d_name || b == entry->d_name) ++listed;
  }
  ::closedir(dir);
  return listed;
}

bool targetExists(const std::string& to) {
  struct stat info;
  return ::lstat(to.c_str(), &info) == 0;
}

}  // namespace

bool equalIgnoringCase(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const CodePoint x = decodeAt(a, i);
    const CodePoint y = decodeAt(b, j);
    if (x.length == 0 || y.length == 0) {
      if (a[i] != b[j]) return false;
      ++i, ++j;
      continue;
    }
    if (lowerCase(x.value) != lowerCase(y.value)) return false;
    i += x.length;
    j += y.length;
  }
  return i == a.size() && j == b.size();
}

bool isFoldedSpelling(const std::string& from, const std::string& to) {
  const std::string_view fromName = namePart(from);
  const std::string_view toName = namePart(to);
  if (folderPart(from) != folderPart(to) || fromName == toName || fromName.empty()) return false;
  if (!equalIgnoringCase(std::string(fromName), std::string(toName)) || !targetExists(to)) return false;
  return spellingsListed(std::string(folderPart(from)), fromName, toName) == 1;
}

int moveToOtherSpelling(const std::string& from, const std::string& to, MoveCalls& calls) {
  if (isSameEntry(from, to)) {
    // Some case-insensitive file systems take a rename onto the same entry as done without
    // changing the name.
    if (::rename(from.c_str(), to.c_str()) != 0) return errno;
    const std::string_view name = namePart(to);
    if (name.empty() || spellingsListed(std::string(folderPart(to)), name, name) > 0) return 0;
    return moveThroughTemporary(from, to, calls);
  }
  if (isFoldedSpelling(from, to)) return moveThroughTemporary(from, to, calls);
  return EEXIST;
}

}  // namespace tavisto
