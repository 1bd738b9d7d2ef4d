/*
 * Lowers the soft RLIMIT_FSIZE for the object's lifetime and ignores SIGXFSZ, whose default action
 * would end the process before a write could return EFBIG.
 */
#include "testing/file_size_limit.h"

#include <errno.h>
#include <signal.h>
#include <sys/resource.h>

#include <system_error>

namespace tavisto {

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::system_error(errno, std::generic_category(), "getrlimit");
  m_savedCurrent = limit.rlim_cur;
  m_savedHandler = ::signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    // Kept first, because signal() may change errno.
    const int error = errno;
    ::signal(SIGXFSZ, m_savedHandler);
    throw std::system_error(error, std::generic_category(), "setrlimit");
  }
}

FileSizeLimit::~FileSizeLimit() {
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit ever changed, so raising it again needs no privilege. Nested objects must
  // end in reverse order.
  limit.rlim_cur = m_savedCurrent;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, m_savedHandler);
}

}  // namespace tavisto
