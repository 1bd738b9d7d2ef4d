/*
 * Moves an entry with one renameat2 call, which fails with EEXIST rather than replace the target.
 */
#include "platform/move_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>

namespace tavisto {

int moveFile(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  return errno;
}

}  // namespace tavisto
