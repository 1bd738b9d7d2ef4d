#pragma once

#include <QString>
#include <string_view>

namespace tavisto {

/// The program's own texts (UTF-8 byte strings of the core) as Qt text.
inline QString fromUtf8Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tavisto
