#pragma once

#include <string>
#include <string_view>

namespace tavisto {

// The low-level steps that the writers in this folder share: a write that finishes what it
// starts, and the sync that makes a new folder entry last.

/// Writes every byte to the descriptor, going on after short writes and interruptions.
/// 0, or the error number of the write that failed.
int writeAll(int fd, std::string_view bytes);

/// Makes the entry of path in its folder durable (fsync of the folder). 0 also when the
/// folder cannot be opened or its file system cannot sync folders; else the error number.
int syncFolderOf(const std::string& path);

}  // namespace tavisto
