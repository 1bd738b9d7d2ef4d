#include "fuzz_support.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace tavisto::fuzz {

namespace {

class MemoryInput : public InputFile {
 public:
  MemoryInput(std::shared_ptr<const std::string> bytes, std::size_t chunk)
      : m_bytes(std::move(bytes)), m_chunk(chunk) {}
  long long read(char* buffer, std::size_t size) override {
    std::size_t count = std::min({size, m_chunk, m_bytes->size() - m_position});
    std::memcpy(buffer, m_bytes->data() + m_position, count);
    m_position += count;
    return static_cast<long long>(count);
  }

 private:
  std::shared_ptr<const std::string> m_bytes;
  std::size_t m_chunk;
  std::size_t m_position = 0;
};

class MemoryOutput : public OutputFile {
 public:
  explicit MemoryOutput(std::shared_ptr<std::string> bytes) : m_bytes(std::move(bytes)) {}
  int write(std::string_view bytes) override {
    if (m_closed) return EBADF;
    m_bytes->append(bytes);
    return 0;
  }
  int flush() override { return m_closed ? EBADF : 0; }
  int close() override {
    m_closed = true;
    return 0;
  }

 private:
  std::shared_ptr<std::string> m_bytes;
  bool m_closed = false;
};

}  // namespace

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
  for (int row = 0; row <= m_rowBound; ++row) {
    for (int column = 0; column < kColumnCount; ++column) list.setCell(static_cast<Column>(column), row, CellText());
  }
  list.setRowCount(2);
}

void MemoryFileSystem::addFile(const std::string& path, std::string_view bytes, std::size_t chunk) {
  m_files[path] = {std::make_shared<std::string>(bytes), chunk};
}

std::string MemoryFileSystem::contents(const std::string& path) const {
  auto found = m_files.find(path);
  return found == m_files.end() ? std::string() : *found->second.bytes;
}

bool MemoryFileSystem::isDirectory(const std::string&) { return false; }

bool MemoryFileSystem::listDirectory(const std::string&, const std::function<void(std::string_view)>&) {
  return false;
}

Opened<OutputFile> MemoryFileSystem::createFile(const std::string& path) {
  File& file = m_files[path];
  file.bytes = std::make_shared<std::string>();
  file.chunk = std::numeric_limits<std::size_t>::max();
  return {std::make_unique<MemoryOutput>(file.bytes), 0};
}

Opened<InputFile> MemoryFileSystem::openFile(const std::string& path) {
  auto found = m_files.find(path);
  if (found == m_files.end()) return {nullptr, ENOENT};
  return {std::make_unique<MemoryInput>(found->second.bytes, found->second.chunk), 0};
}

int MemoryFileSystem::moveFile(const std::string& from, const std::string& to) {
  Move move{from, to};
  if (refuses && refuses(move)) return EEXIST;
  moves.push_back(std::move(move));
  return 0;
}

std::string MemoryFileSystem::errorText(int error) { return "error " + std::to_string(error); }

}  // namespace tavisto::fuzz
