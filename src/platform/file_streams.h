#pragma once

#include <string>

#include "core/file_system.h"

namespace tavisto {

// The files that the rename run, the edit file and the undo files stream through, a piece
// at a time (a file written whole and replaced in one step is read_and_replace_file.h).

/// Creates (or empties) a file for writing with mode 0666 less the umask. Writes are gathered
/// in a 64 KiB buffer until flush(), close() or a full buffer.
Opened<OutputFile> createOutputFile(const std::string& path);

/// Opens an existing file for reading.
Opened<InputFile> openInputFile(const std::string& path);

}  // namespace tavisto
