#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_list.h"
#include "core/file_system.h"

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

/// A file system that keeps its files in memory: files read in chunks of a given size,
/// files written are kept, moves are recorded and refused where the test says so, and
/// folders do not exist.
class MemoryFileSystem : public FileSystem {
 public:
  struct Move {
    std::string from;
    std::string to;
  };

  void addFile(const std::string& path, std::string_view bytes, std::size_t chunk);
  /// The bytes written to the file; empty when it was never created.
  std::string contents(const std::string& path) const;

  bool isDirectory(const std::string& path) override;
  bool listDirectory(const std::string& folder,
                     const std::function<void(std::string_view name)>& visit) override;
  Opened<OutputFile> createFile(const std::string& path) override;
  Opened<InputFile> openFile(const std::string& path) override;
  int moveFile(const std::string& from, const std::string& to) override;
  std::string errorText(int error) override;

  /// Decides whether a move fails (with EEXIST); none fails when it is not set.
  std::function<bool(const Move&)> refuses;
  std::vector<Move> moves;  // the moves carried out, in order

 private:
  struct File {
    std::shared_ptr<std::string> bytes;
    std::size_t chunk;
  };
  std::map<std::string, File> m_files;
};

}  // namespace tavisto::fuzz
