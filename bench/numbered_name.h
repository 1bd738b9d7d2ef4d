#pragma once

#include <stdio.h>

#include <string>

namespace tavisto {

/// "stem_000042.txt": the benchmarks' file names, all of one length.
inline std::string numberedName(const char* stem, int i) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s_%06d.txt", stem, i);
  return buffer;
}

}  // namespace tavisto
