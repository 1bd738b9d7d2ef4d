#pragma once

#include <memory>
#include <string>

#include "core/file_system.h"

namespace tavisto {

// The steps that the file writers in this folder share.

/// Creates path as a new regular file with mode 0666 less the umask, opened with the access
/// given (O_WRONLY or O_RDWR), in place of whatever stood there (a file, a link, a FIFO:
/// removed, never opened or followed; a folder stays and fails with EISDIR). The descriptor,
/// or minus the error number.
int createNewFile(const std::string& path, int access);

/// A file that gathers writes in a 64 KiB buffer until flush(), close() or a full buffer,
/// taking over the descriptor (closed by close() or the destructor).
std::unique_ptr<OutputFile> bufferedOutputFile(int fd);

}  // namespace tavisto
