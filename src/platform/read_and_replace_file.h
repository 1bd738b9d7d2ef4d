#pragma once

#include <string>
#include <string_view>

namespace tavisto {

/// A regular file's bytes, or the error number that kept them from being read (ENOENT when
/// the file does not exist, EISDIR for a folder, EINVAL for anything else that is not a
/// regular file, EFBIG beyond kWholeFileLimit).
struct WholeFile {
  std::string bytes;
  int error = 0;
};

/// Files larger than this are not read whole.
inline constexpr long long kWholeFileLimit = 64LL << 20;

/// Reads a whole regular file. Never blocks on a fifo or a device.
WholeFile readWholeFile(const std::string& path);

/// Replaces the file's contents with bytes, or creates it: the bytes go to a new file in the
/// same folder, are synced and then renamed over the old one, so the file is either the old
/// one or the new one, never half written. A symlink is followed to the file it names, which
/// is the one replaced. An existing file keeps its mode (and owner, where allowed); a file
/// without any write permission bit, or one the caller may not write, is refused (EACCES)
/// as a read-only file. 0, or the error number; on failure the old file is untouched and no
/// temporary file is left behind.
int replaceFile(const std::string& path, std::string_view bytes);

}  // namespace tavisto
