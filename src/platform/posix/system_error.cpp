#include "platform/system_error.h"

#include <string.h>

namespace tavisto {

std::string systemErrorText(int error) {
  char buffer[512];
  // The GNU strerror_r returns the text, which may or may not live in the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  std::string result(text != nullptr ? text : "");
  if (result.size() > 256) {
    // Never leave half a multi-byte character at the cut.
    std::size_t cut = 256;
    while (cut > 0 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80) --cut;
    result.resize(cut);
  }
  while (!result.empty()) {
    auto last = static_cast<unsigned char>(result.back());
    if (last > ' ' && last != '.' && last != 0x7F) break;
    result.pop_back();
  }
  return result;
}

}  // namespace tavisto
