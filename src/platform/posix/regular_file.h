#pragma once

#include <errno.h>
#include <sys/stat.h>

namespace tavisto {

/// 0 for a regular file; otherwise the error number a program file of this kind is refused
/// with: EISDIR for a folder, EINVAL for a FIFO, a device or a socket.
inline int notRegularFileError(mode_t mode) {
  if (S_ISREG(mode)) return 0;
  return S_ISDIR(mode) ? EISDIR : EINVAL;
}

}  // namespace tavisto
