#pragma once

#include <string>

#include "core/file_system.h"

namespace tavisto {

// The files that the rename run, the edit file and the undo files stream through, a piece
// at a time (a file written whole and replaced in one step is read_and_replace_file.h).

/// Creates a new regular file for writing with mode 0666 less the umask, in place of whatever
/// stood at the path (a file, a link, a FIFO: removed, never opened or followed; a folder
/// fails with EISDIR). Writes are gathered
/// in a 64 KiB buffer until flush(), close() or a full buffer.
Opened<OutputFile> createOutputFile(const std::string& path);

/// Opens an existing regular file for reading, without waiting on a FIFO; any other kind of
/// file fails (EISDIR for a folder, EINVAL for the rest).
Opened<InputFile> openInputFile(const std::string& path);

}  // namespace tavisto
