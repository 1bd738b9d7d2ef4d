#pragma once

#include <string>

#include "core/file_system.h"

namespace tavisto {

/// Creates (or empties) a file for writing with mode 0666 less the umask. Writes are gathered
/// in a 64 KiB buffer until flush(), close() or a full buffer.
Opened<OutputFile> createTextFile(const std::string& path);

/// Opens an existing file for reading.
Opened<InputFile> openTextFile(const std::string& path);

}  // namespace tavisto
