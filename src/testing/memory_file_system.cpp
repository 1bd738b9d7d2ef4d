/*
 * Keeps a file system as one sorted map from path to node and answers the disk operations from it.
 * To reach a node, an overridden operation turns its path into a key with physical(), which walks
 * dot parts and links; folderError() then tells whether the folder above is there. Because the
 * keys are sorted, a folder's contents form one run that starts at its prefix, and listing,
 * removing and moving walk that run. File bytes sit in shared strings, so open readers and writers
 * keep theirs when a node is replaced or removed. Injected write and read faults are looked up
 * when a file is opened.
 */
#include "testing/memory_file_system.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <system_error>
#include <utility>

namespace tavisto {

namespace {

int errorNumber(std::errc error) { return static_cast<int>(error); }

/// The path with repeated '/' folded into one and without a trailing '/' (but for "/").
std::string normal(const std::string& path) {
  // "a//b/" becomes "a/b" and "//" becomes "/"; an empty path stays empty. Dot parts are kept, as
  // physical() deals with them.
  std::string result;
  for (char c : path) {
    if (c == '/' && !result.empty() && result.back() == '/') continue;
    result += c;
  }
  if (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

/// The folder holding a normal path: "" (the current folder) for a bare name.
std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // "/a" lies in the root, which must not be confused with "", the current folder. The root counts
  // as its own parent.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

/// The parts of a path between its '/', without empty ones.
std::deque<std::string> partsOf(std::string_view path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  // For "/a/b" the slash at 0 gives no part, start 1 gives "a" and start 3 gives "b"; the end of
  // the path then counts as a slash, and start becomes 5, which ends the loop.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

/// Whether a normal path has a part "." or "..".
bool hasDotPart(const std::string& path) {
  for (const std::string& part : partsOf(path)) {
    if (part == "." || part == "..") return true;
  }
  return false;
}

/// What paths inside the normal folder start with.
std::string prefixOf(const std::string& folder) {
  // A second slash after "/" would match no key. The empty prefix matches every key, absolute ones
  // too.
  if (folder.empty() || folder == "/") return folder;
  return folder + "/";
}

// Writes to one file in two steps: write() gathers bytes in m_pending, and flush() appends them to
// the string shared with the file's node. Once m_failed is set it stays set, so every later
// flush() before the close fails too.
class MemoryOutput : public OutputFile {
 public:
  using SyncRecorder = std::function<void(const std::shared_ptr<std::string>& bytes)>;

  MemoryOutput(std::shared_ptr<std::string> bytes, SyncRecorder recordSync, int faultError, int goodWrites,
               std::size_t capacity)
      : m_bytes(std::move(bytes)),
        m_recordSync(std::move(recordSync)),
        m_faultError(faultError),
        m_goodWrites(goodWrites),
        m_capacity(capacity) {}

  int write(std::string_view bytes) override {
    if (m_closed) return errorNumber(std::errc::bad_file_descriptor);
    // With goodWrites 2, the first two writes see m_writes 0 and 1 and pass, and the third sees 2
    // and fails. Bytes still pending from the good writes never reach the file, since flush() now
    // returns early.
    if (m_faultError != 0 && m_goodWrites >= 0 && m_writes >= m_goodWrites) {
      m_failed = true;
      return m_faultError;
    }
    ++m_writes;
    m_pending.append(bytes);
    return 0;
  }
  int flush() override {
    if (m_closed) return errorNumber(std::errc::bad_file_descriptor);
    if (m_failed) return m_faultError;
    if (m_bytes->size() + m_pending.size() > m_capacity) {  // a full disk takes what fits
      // With capacity 10, 8 bytes in the file and 5 pending, 2 are appended and 3 are lost. The
      // inner min() keeps the subtraction from wrapping when overwriteStart() has made the file
      // longer than the capacity. m_failed stays unset, so a next flush with nothing pending can
      // succeed.
      m_bytes->append(m_pending, 0, m_capacity - std::min(m_capacity, m_bytes->size()));
      m_pending.clear();
      return m_faultError;
    }
    m_bytes->append(m_pending);
    m_pending.clear();
    return 0;
  }
  int sync() override {
    // A sync is recorded only when its bytes reached the file.
    if (int error = flush()) return error;
    m_recordSync(m_bytes);
    return 0;
  }
  int truncate(long long size) override {
    if (m_closed) return errorNumber(std::errc::bad_file_descriptor);
    // Pending bytes are dropped, not flushed, and the file can only shrink: a size past its end
    // leaves it as it is. A failed write is not forgiven by this.
    m_pending.clear();
    m_bytes->resize(std::min(m_bytes->size(), static_cast<std::size_t>(size)));
    return 0;
  }
  int overwriteStart(std::string_view bytes) override {
    // Pending bytes go out first, so that the start being replaced may include them. The new bytes
    // then go straight to the file and count as one write: "abcdef" overwritten with "XY" becomes
    // "XYcdef", while bytes longer than the file make it grow.
    if (int error = flush()) return error;
    if (m_faultError != 0 && m_goodWrites >= 0 && m_writes >= m_goodWrites) {
      m_failed = true;
      return m_faultError;
    }
    ++m_writes;
    m_bytes->replace(0, std::min(m_bytes->size(), bytes.size()), bytes);
    return 0;
  }
  int reserve(long long end) override {
    if (m_closed) return errorNumber(std::errc::bad_file_descriptor);
    // Nothing is set aside; only the end is compared, and an end equal to the capacity still fits.
    return static_cast<std::size_t>(end) > m_capacity ? m_faultError : 0;
  }
  int close() override {
    if (m_closed) return 0;
    // A fault for close() alone is set before the flush, so the pending bytes are lost with it.
    // The file counts as closed even when the flush fails, and a second close() returns 0.
    if (m_faultError != 0 && m_goodWrites < 0) m_failed = true;
    int error = flush();
    m_closed = true;
    return error;
  }

 private:
  std::shared_ptr<std::string> m_bytes;
  SyncRecorder m_recordSync;
  std::string m_pending;
  int m_faultError;
  int m_goodWrites;
  std::size_t m_capacity;
  int m_writes = 0;
  bool m_failed = false;
  bool m_closed = false;
};

// Reads one file from the string it shares with the node, keeping its own position. createFile()
// and addFile() give the node a new string, so a reader opened earlier goes on with the old one.
class MemoryInput : public InputFile {
 public:
  MemoryInput(std::shared_ptr<const std::string> bytes, std::size_t chunk, int faultError,
              std::size_t goodBytes)
      : m_bytes(std::move(bytes)), m_chunk(chunk), m_faultError(faultError), m_goodBytes(goodBytes) {}

  long long size() const override { return static_cast<long long>(m_bytes->size()); }

  long long read(char* buffer, std::size_t size) override {
    // A read error comes back as a negative number. A file shorter than goodBytes ends normally
    // with 0, but one of exactly goodBytes fails on the read that would have told its end.
    if (m_faultError != 0 && m_position >= m_goodBytes) return -static_cast<long long>(m_faultError);
    // With 100 bytes, chunk 8 and goodBytes 10, reads of 64 give 8 bytes, then 2, then the error.
    std::size_t count = std::min({size, m_chunk, m_bytes->size() - m_position, m_goodBytes - m_position});
    std::memcpy(buffer, m_bytes->data() + m_position, count);
    m_position += count;
    return static_cast<long long>(count);
  }

 private:
  std::shared_ptr<const std::string> m_bytes;
  std::size_t m_chunk;
  std::size_t m_position = 0;
  int m_faultError;
  std::size_t m_goodBytes;
};

}  // namespace

void MemoryFileSystem::addFile(const std::string& path, std::string_view bytes, std::size_t chunk) {
  // Only normal() is applied here, as in the other set-up methods: links and dot parts in the path
  // are not followed, so the path must be the real place.
  const std::string file = normal(path);
  const std::string parent = parentOf(file);
  if (!parent.empty()) addFolder(parent);
  m_nodes[file] = Node{false, std::make_shared<std::string>(bytes), chunk, {}};
}

void MemoryFileSystem::addFolder(const std::string& path) {
  const std::string folder = normal(path);
  // For "/a/b/c" the loop adds "/a" and "/a/b", and the line after it adds the folder itself. The
  // search starts at 1 so that the root gets no node. A node already there stays as it is, even if
  // it is a file.
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    m_nodes.try_emplace(folder.substr(0, slash), Node{true, nullptr, kWholeFile, {}});
  }
  if (folder != "/" && !folder.empty()) m_nodes.try_emplace(folder, Node{true, nullptr, kWholeFile, {}});
}

void MemoryFileSystem::addLink(const std::string& path, const std::string& target) {
  const std::string link = normal(path);
  const std::string parent = parentOf(link);
  if (!parent.empty()) addFolder(parent);
  m_nodes[link] = Node{false, nullptr, kWholeFile, target};
  ++m_links;
}

std::string MemoryFileSystem::physical(const std::string& path, bool followLast) const {
  const std::string plain = normal(path);
  if (m_links == 0 && !hasDotPart(plain)) return plain;
  bool absolute = plain.starts_with('/');
  std::vector<std::string> done;
  // Spells the parts walked so far as a map key. No slash is added straight after the root's own,
  // so ["a", "b"] gives "/a/b" or, for a relative path, "a/b".
  const auto joined = [&] {
    std::string result = absolute ? "/" : "";
    for (const std::string& part : done) {
      if (result.size() > 1 || (!absolute && !result.empty())) result += '/';
      result += part;
    }
    return result;
  };
  std::deque<std::string> rest = partsOf(plain);
  int hops = 0;  // links followed: as on the disk, a loop of links ends somewhere
  // done holds the parts already walked, rest those ahead; a link is replaced by its target's
  // parts at the front of rest. If "/a/l" links to "../b", then "/a/l/f" leaves done at ["a"] and
  // rest at ["..", "b", "f"], and ends as "/b/f".
  while (!rest.empty()) {
    std::string part = std::move(rest.front());
    rest.pop_front();
    if (part == "." || part == "..") {
      // As on the disk, the way goes on only from a folder that is there.
      if (!isFolder(joined())) return plain;
      // At the root or the current folder there is nothing to drop, and the walk stays there.
      if (part == ".." && !done.empty()) done.pop_back();
      continue;
    }
    done.push_back(std::move(part));
    // A link at the very end stays itself. One before a trailing "." or ".." is not last and is
    // followed.
    if (rest.empty() && !followLast) break;
    const Node* node = find(joined());
    // A missing part or a plain file or folder just stays in done; the caller finds out whether
    // the result exists. After 40 links any further one is kept as an ordinary part, which ends a
    // loop.
    if (node == nullptr || node->link.empty() || ++hops > 40) continue;
    done.pop_back();
    if (node->link.starts_with('/')) {
      done.clear();
      absolute = true;
    }
    const std::deque<std::string> target = partsOf(node->link);
    rest.insert(rest.begin(), target.begin(), target.end());
  }
  return joined();
}

void MemoryFileSystem::remove(const std::string& path) {
  const std::string target = normal(path);
  m_nodes.erase(target);
  // The prefix ends in a slash, so removing "/a" leaves "/ab" alone.
  const std::string prefix = prefixOf(target);
  auto it = m_nodes.lower_bound(prefix);
  while (it != m_nodes.end() && it->first.starts_with(prefix)) it = m_nodes.erase(it);
}

bool MemoryFileSystem::exists(const std::string& path) const {
  // The last link is not followed, so a link whose target is missing still exists. The root and
  // the current folder have no node and need isFolder().
  const std::string place = physical(path, false);
  return find(place) != nullptr || isFolder(place);
}

std::string MemoryFileSystem::contents(const std::string& path) const {
  const Node* node = find(physical(path, true));
  return node == nullptr || !node->bytes ? std::string() : *node->bytes;
}

std::set<std::string> MemoryFileSystem::pathsUnder(const std::string& folder) const {
  // The folder is not resolved: asked for through a link, it gives an empty set, as the keys lie
  // under the real folder.
  const std::string prefix = prefixOf(normal(folder));
  std::set<std::string> paths;
  for (auto it = m_nodes.lower_bound(prefix); it != m_nodes.end() && it->first.starts_with(prefix); ++it) {
    paths.insert(it->first.substr(prefix.size()));
  }
  return paths;
}

std::map<std::string, std::string> MemoryFileSystem::treeUnder(const std::string& folder) const {
  const std::string prefix = prefixOf(normal(folder));
  std::map<std::string, std::string> tree;
  for (auto it = m_nodes.lower_bound(prefix); it != m_nodes.end() && it->first.starts_with(prefix); ++it) {
    const Node& node = it->second;
    const std::string what = node.folder          ? "(folder)"
                             : !node.link.empty() ? "-> " + node.link
                             : node.bytes         ? *node.bytes
                                                  : std::string();
    tree.emplace(it->first.substr(prefix.size()), what);
  }
  return tree;
}

void MemoryFileSystem::failWrites(const std::string& path, int error, int goodWrites) {
  // createFile() looks faults up by physical path, so a path given here through a link or a dot
  // part would never match. One fault is held per path: a later failWrites(), failClose() or
  // failWhenFull() replaces it, and files already open keep the one they started with.
  m_writeFaults[normal(path)] = {error, goodWrites};
}

void MemoryFileSystem::failClose(const std::string& path, int error) { m_writeFaults[normal(path)] = {error, -1}; }

void MemoryFileSystem::failWhenFull(const std::string& path, int error, std::size_t capacity) {
  // The write count is set out of reach, so that only the capacity matters.
  m_writeFaults[normal(path)] = {error, std::numeric_limits<int>::max(), capacity};
}

void MemoryFileSystem::failReads(const std::string& path, int error, std::size_t goodBytes) {
  m_readFaults[normal(path)] = {error, goodBytes};
}

void MemoryFileSystem::failMoving(const std::string& path, int error) { m_movingFaults[normal(path)] = error; }

void MemoryFileSystem::addReservation(const std::string& path) {
  addFile(path, "");
  // Set after addFile(), which puts a fresh node without the mark.
  m_nodes[normal(path)].reservation = true;
}

bool MemoryFileSystem::isDirectory(const std::string& path) { return isFolder(physical(path, true)); }

bool MemoryFileSystem::isLink(const std::string& path) {
  const Node* node = find(physical(path, false));
  return node != nullptr && !node->link.empty();
}

bool MemoryFileSystem::listDirectory(const std::string& folder,
                                     const std::function<void(std::string_view name)>& visit) {
  const std::string normalFolder = physical(folder, true);
  if (!isFolder(normalFolder)) return false;
  const std::string prefix = prefixOf(normalFolder);
  for (auto it = m_nodes.lower_bound(prefix); it != m_nodes.end() && it->first.starts_with(prefix); ++it) {
    std::string_view name = std::string_view(it->first).substr(prefix.size());
    // A name with a slash lies deeper and is skipped. The name is a view into the map's key and
    // the loop steps on from that node, so visit must not remove or move the entry it is given.
    if (name.find('/') == std::string_view::npos) visit(name);
  }
  return true;
}

Opened<OutputFile> MemoryFileSystem::createFile(const std::string& path) {
  // A link at the end is not followed but turned into a file itself when its target is cleared
  // below.
  const std::string file = physical(path, false);
  if (isFolder(file)) return {nullptr, errorNumber(std::errc::is_a_directory)};
  if (int error = folderError(file)) return {nullptr, error};
  // A new file: a reader of the file it replaces keeps reading the old bytes.
  auto [it, added] = m_nodes.try_emplace(file, Node{false, nullptr, kWholeFile, {}});
  it->second.bytes = std::make_shared<std::string>();
  it->second.link.clear();
  auto found = m_writeFaults.find(file);
  const WriteFault fault = found == m_writeFaults.end() ? WriteFault{} : found->second;
  // A synced file is recorded under the name it has then: it may have moved since it was opened.
  auto recordSync = [this](const std::shared_ptr<std::string>& bytes) {
    // The file is found by its shared string, so one removed or replaced since records nothing.
    // The recorder uses this file system, which must therefore outlive its open outputs.
    for (const auto& [name, node] : m_nodes) {
      if (node.bytes == bytes) syncs.push_back(name);
    }
  };
  return {std::make_unique<MemoryOutput>(it->second.bytes, recordSync, fault.error, fault.goodWrites, fault.capacity), 0};
}

// Nothing here can be mapped: a log file is written as any other.
Opened<OutputFile> MemoryFileSystem::createLogFile(const std::string& path) { return createFile(path); }

Opened<InputFile> MemoryFileSystem::openFile(const std::string& path) {
  const std::string file = physical(path, true);
  if (isFolder(file)) return {nullptr, errorNumber(std::errc::is_a_directory)};
  const Node* node = find(file);
  if (node == nullptr) {
    // A missing or wrong folder above is told first, so a path below a plain file gives ENOTDIR,
    // not ENOENT.
    int error = folderError(file);
    return {nullptr, error != 0 ? error : errorNumber(std::errc::no_such_file_or_directory)};
  }
  auto fault = m_readFaults.find(file);
  if (fault == m_readFaults.end()) return {std::make_unique<MemoryInput>(node->bytes, node->chunk, 0, kWholeFile), 0};
  return {std::make_unique<MemoryInput>(node->bytes, node->chunk, fault->second.error, fault->second.goodBytes), 0};
}

int MemoryFileSystem::moveFile(const std::string& from, const std::string& to) {
  Move move{from, to};
  // Runs before the paths are resolved, so it may change the tree first, and it also sees moves
  // that fail later. An error from it leaves nothing moved or recorded.
  if (beforeMove) {
    if (int error = beforeMove(move)) return error;
  }
  const std::string source = physical(from, false);
  const std::string target = physical(to, false);
  // These have no node, so the lookup below would wrongly call them missing.
  if (source.empty() || source == "/") return errorNumber(std::errc::device_or_resource_busy);
  if (find(source) == nullptr) {
    int error = folderError(source);
    return error != 0 ? error : errorNumber(std::errc::no_such_file_or_directory);
  }
  if (source == target) {  // as the system's rename, a move onto itself does nothing
    moves.push_back(std::move(move));
    return 0;
  }
  if (exists(target)) return errorNumber(std::errc::file_exists);
  if (int error = folderError(target)) return error;
  // The slash stops "/a" from moving to "/a/b" but lets it move to "/ab".
  const std::string sourcePrefix = source + "/";
  if (target.starts_with(sourcePrefix)) return errorNumber(std::errc::invalid_argument);

  // Changing the key of the extracted node keeps the node's address, which the path probe uses as
  // the file's number.
  auto node = m_nodes.extract(source);
  node.key() = target;
  m_nodes.insert(std::move(node));
  for (auto it = m_nodes.lower_bound(sourcePrefix); it != m_nodes.end() && it->first.starts_with(sourcePrefix);) {
    // The iterator steps on before its node is taken out, as extracting invalidates it. The new
    // keys cannot land in the run being walked, because the target is not inside the source:
    // "/a/x/y" moved from "/a" to "/b" becomes "/b/x/y".
    auto inner = m_nodes.extract(it++);
    inner.key() = target + "/" + inner.key().substr(sourcePrefix.size());
    m_nodes.insert(std::move(inner));
  }
  moves.push_back(std::move(move));
  return 0;
}

int MemoryFileSystem::moveOnto(const std::string& from, const std::string& to) {
  const std::string target = physical(to, false);
  if (isFolder(target)) return errorNumber(std::errc::is_a_directory);
  const std::string source = physical(from, false);
  const Node* node = find(source);
  // Folders and missing sources take the rules of moveFile(), which replaces nothing. A plain file
  // handled below neither runs beforeMove nor appears in moves.
  if (node == nullptr || node->folder) return moveFile(from, to);
  if (int error = folderError(target)) return error;
  if (source == target) return 0;
  auto moved = m_nodes.extract(source);
  // The old target must go first: inserting a node under a key already present would leave the old
  // one in place.
  m_nodes.erase(target);
  moved.key() = target;
  m_nodes.insert(std::move(moved));
  return 0;
}

int MemoryFileSystem::movableError(const std::string& path) {
  const auto found = m_movingFaults.find(normal(path));
  return found == m_movingFaults.end() ? 0 : found->second;
}

void MemoryFileSystem::finishMove(const std::string& from, const std::string& to) {
  const std::string source = physical(from, false);
  const std::string target = physical(to, false);
  // With the source gone, the target is the moved file itself and must stay. Only while the source
  // is still there can the target be a leftover reservation.
  if (source == target || find(source) == nullptr) return;
  const auto found = m_nodes.find(target);
  // createFile() keeps the mark on an existing node, so a reservation that has since received
  // bytes is spared by the check for emptiness. The mark is tested first, because folders and
  // links have no byte string.
  if (found == m_nodes.end() || !found->second.reservation || !found->second.bytes->empty()) return;
  m_nodes.erase(found);
}

int MemoryFileSystem::createFolder(const std::string& path) {
  const std::string folder = physical(path, false);
  // A link counts as existing even when it leads nowhere. Unlike addFolder(), this adds no folders
  // above.
  if (exists(folder)) return errorNumber(std::errc::file_exists);
  if (int error = folderError(folder)) return error;
  m_nodes[folder] = Node{true, nullptr, kWholeFile, {}};
  return 0;
}

int MemoryFileSystem::removeFile(const std::string& path) {
  const std::string file = physical(path, false);
  // A link to a folder is not a folder here, so the link itself is removed and its target stays.
  if (isFolder(file)) return errorNumber(std::errc::is_a_directory);
  if (find(file) == nullptr) {
    int error = folderError(file);
    return error != 0 ? error : errorNumber(std::errc::no_such_file_or_directory);
  }
  m_nodes.erase(file);
  return 0;
}

int MemoryFileSystem::syncFolder(const std::string& folder) {
  const std::string normalFolder = physical(folder, true);
  if (!isFolder(normalFolder)) return errorNumber(std::errc::no_such_file_or_directory);
  syncs.push_back(normalFolder);
  return 0;
}

std::string MemoryFileSystem::errorText(int error) { return std::generic_category().message(error); }

std::string MemoryFileSystem::moveErrorText(int error) { return errorText(error); }

bool MemoryFileSystem::isTaken(int error) { return error == errorNumber(std::errc::file_exists); }

std::unique_ptr<PathProbe> MemoryFileSystem::openPathProbe() {
  // As a class local to a member function, it may use the private lookups. It keeps a reference,
  // so the file system must outlive the probe.
  class Probe : public PathProbe {
   public:
    explicit Probe(const MemoryFileSystem& fs) : m_fs(fs) {}
    PathFacts look(std::string_view folder, std::string_view name) override {
      PathFacts facts = lookAtFolder(folder);
      if (facts.state != PathFacts::State::Present) return facts;
      // The folder's own facts are cleared, so an absent name reports only the folder's device
      // besides the defaults.
      facts = PathFacts{};
      facts.folderDevice = 1;
      // The two are joined without a slash: the folder must end in one, or be empty for the
      // current folder.
      const std::string path = m_fs.physical(std::string(folder) + std::string(name), false);
      if (m_fs.find(path) == nullptr && !m_fs.isFolder(path)) return facts;
      facts.state = PathFacts::State::Present;
      facts.device = 1;
      facts.inode = numberOf(path);
      return facts;
    }

    PathFacts lookAtFolder(std::string_view folder) override {
      PathFacts facts;
      const std::string path = m_fs.physical(std::string(folder), true);
      if (!m_fs.isFolder(path)) {
        facts.state = PathFacts::State::FolderMissing;
        return facts;
      }
      facts.state = PathFacts::State::Present;
      facts.device = 1;
      facts.inode = numberOf(path);
      facts.folderDevice = 1;
      return facts;
    }

    // Nothing is kept between looks.
    void forget() override {}

   private:
    // A node keeps its place in memory through a move (the map moves it by its handle), so its
    // address serves as its number; the root and the current folder have none.
    unsigned long long numberOf(const std::string& path) const {
      // Replacing a file's contents at the same path reuses its node, so the number stays the same
      // then too.
      const Node* node = m_fs.find(path);
      return node != nullptr ? reinterpret_cast<std::uintptr_t>(node) : std::hash<std::string>{}(path);
    }

    const MemoryFileSystem& m_fs;
  };
  return std::make_unique<Probe>(*this);
}

const MemoryFileSystem::Node* MemoryFileSystem::find(const std::string& path) const {
  // The path must already be normal or physical; "/a/" would not find "/a".
  auto found = m_nodes.find(path);
  return found == m_nodes.end() ? nullptr : &found->second;
}

bool MemoryFileSystem::isFolder(const std::string& path) const {
  if (path.empty() || path == "/") return true;
  const Node* node = find(path);
  return node != nullptr && node->folder;
}

int MemoryFileSystem::folderError(const std::string& path) const {
  // Only the folder directly above is checked. With a file "/a", the path "/a/b" gives ENOTDIR;
  // "/x/b" without "/x" gives ENOENT, and a bare "b" gives 0.
  const std::string parent = parentOf(path);
  if (isFolder(parent)) return 0;
  if (find(parent) != nullptr) return errorNumber(std::errc::not_a_directory);
  return errorNumber(std::errc::no_such_file_or_directory);
}

}  // namespace tavisto
