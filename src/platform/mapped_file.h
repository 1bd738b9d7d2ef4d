#pragma once

#include <string>

#include "core/file_system.h"

namespace tavisto {

/// Whether a log file may be written through a mapping; Never stands for a file system that
/// refuses mappings, so that the other way can be tried anywhere.
enum class Mapping { WhereItWorks, Never };

/// Creates a new regular file as createOutputFile does (file_streams.h), for a log written in
/// small appends that must each outlive the process. Where the file system can map the file,
/// each write is stored through a shared mapping, in the system's cache as it returns (flush()
/// makes no system call), with room reserved ahead in steps of 64 KiB: a write that finds no
/// room fails with the error of the reservation, ENOSPC on a full disk, before it stores any
/// of its bytes. Until sync(), truncate() or close() cut it to the bytes written, the file goes
/// on with NUL bytes (a kill leaves them). overwriteStart() clears the bytes it covers before
/// it stores the new ones, so that a kill in the middle leaves NULs among them rather than a
/// mix of old and new. Where mapping fails, a file like createOutputFile's.
Opened<OutputFile> createLogFile(const std::string& path, Mapping mapping = Mapping::WhereItWorks);

}  // namespace tavisto
