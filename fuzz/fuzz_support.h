#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_list.h"
#include "testing/memory_file_system.h"

// Stops the run when a property does not hold: the fuzzer and the replay both take the abort
// as a finding, with the failed condition on standard error.
#define TAVISTO_FUZZ_CHECK(condition)                                                   \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (false)

namespace tavisto::fuzz {

/// The input as bytes.
inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// Read sizes the memory files give, picked by two bits of an input: one byte at a time up
/// to all at once, so that the readers meet their lines cut at every place.
std::size_t chunkSize(unsigned selector);

/// The lines of a text file by the program's rules, read byte by byte in the plainest way,
/// which the block-wise reader must agree with: a line ends at LF; every CR is dropped; a
/// byte 26 at the start of a line ends the file, inside a line it ends the line's text;
/// text after the last break is a last line.
std::vector<std::string> plainLines(std::string_view bytes);

/// Splits a path at its last '/': the folder with its '/', and the name.
std::pair<std::string, std::string> splitPath(std::string_view path);

/// One entry list for every run, handed out as a fresh list would be: a fresh list costs a
/// large allocation, which would make the run several times slower. A run may write rows up
/// to the bound it gives; they are emptied when it ends.
class ScratchEntryList {
 public:
  explicit ScratchEntryList(std::size_t rowBound);
  ScratchEntryList(const ScratchEntryList&) = delete;
  ScratchEntryList& operator=(const ScratchEntryList&) = delete;
  ~ScratchEntryList();

  EntryList& list;

 private:
  int m_rowBound;
};

/// The in-memory file system with moves that are only recorded, for paths that name no file:
/// every move succeeds but those refuses picks, which fail as onto an existing target (EEXIST).
/// A path that names a file (the program's own files) moves as in MemoryFileSystem.
class MoveRecordingFileSystem : public MemoryFileSystem {
 public:
  int moveFile(const std::string& from, const std::string& to) override;

  /// Decides whether a move fails; none fails when it is not set.
  std::function<bool(const Move&)> refuses;
  /// The files that exist below this folder (the program's own) really move; every other
  /// move is only recorded, whatever the in-memory file system holds there (its root, say).
  std::string realFolder;
};

}  // namespace tavisto::fuzz
