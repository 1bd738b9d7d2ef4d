/*
 * Supplies the fuzz targets with plain models of line reading and path splitting, and with a
 * reused entry list and a move recorder. The list is one static object, so each scratch must end
 * before the next begins: the destructor restores what the constructor checks.
 */
#include "fuzz_support.h"

#include <limits>
#include <system_error>
#include <utility>

namespace tavisto::fuzz {

std::size_t chunkSize(unsigned selector) {
  switch (selector & 3u) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 64;
    default: return std::numeric_limits<std::size_t>::max();
  }
}

std::vector<std::string> plainLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == '\x1a') break;
    std::string line;
    bool textEnded = false;
    for (; i < bytes.size() && bytes[i] != '\n'; ++i) {
      // Scanning goes on to the LF, so "ab", byte 26, "cd" yields "ab" and the next line starts in
      // the right place.
      if (bytes[i] == '\x1a') textEnded = true;
      if (!textEnded && bytes[i] != '\r') line += bytes[i];
    }
    ++i;  // past the LF, or past the end
    lines.push_back(std::move(line));
  }
  return lines;
}

std::pair<std::string, std::string> splitPath(std::string_view path) {
  std::size_t slash = path.rfind('/');
  // "/a/b" gives "/a/" and "b"; without a slash the folder is empty. Joining both halves restores
  // the path.
  std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  return {std::string(path.substr(0, nameStart)), std::string(path.substr(nameStart))};
}

namespace {
EntryList& sharedEntryList() {
  static EntryList list;
  return list;
}
}  // namespace

ScratchEntryList::ScratchEntryList(std::size_t rowBound)
    : list(sharedEntryList()), m_rowBound(static_cast<int>(rowBound)) {
  TAVISTO_FUZZ_CHECK(list.rowCount() == 2);
}

ScratchEntryList::~ScratchEntryList() {
  // Clears by the bound, not the current row count, so rows left behind by a shrunk list are
  // emptied too.
  for (int row = 0; row <= m_rowBound; ++row) {
    for (int column = 0; column < kColumnCount; ++column) list.setCell(static_cast<Column>(column), row, CellText());
  }
  list.setRowCount(2);
}

int MoveRecordingFileSystem::moveFile(const std::string& from, const std::string& to) {
  // The files that exist in the program folder (the program's own) really move.
  if (!realFolder.empty() && from.starts_with(realFolder) && exists(from)) return MemoryFileSystem::moveFile(from, to);
  Move move{from, to};
  // A refused move is not recorded.
  if (refuses && refuses(move)) return static_cast<int>(std::errc::file_exists);
  moves.push_back(std::move(move));
  return 0;
}

}  // namespace tavisto::fuzz
