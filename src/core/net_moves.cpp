#include "core/net_moves.h"

#include <bit>

namespace tavisto {

namespace {

// A place slot's node number plus one, below the hash's high half.
constexpr std::uint64_t kNodeBits = 0xFFFFFFFFULL;

int nodeOf(std::uint64_t slot) { return static_cast<int>(slot & kNodeBits) - 1; }

}  // namespace

NetMoves::NetMoves(std::size_t moves) : m_nodes(2) {
  // Mostly a file at each end of a move, and a few folders.
  m_nodes.reserve(2 * moves + 16);
  m_places.assign(std::bit_ceil(4 * moves + 32), 0);
}

void NetMoves::add(std::string_view from, std::string_view to) {
  const int node = nodeAt(from);
  std::string_view name;
  const int folder = folderOf(to, name);
  if (isInside(folder, node)) return;
  const Node& moved = m_nodes[static_cast<std::size_t>(node)];
  if (moved.parent == folder && text(moved.name) == name) return;
  m_nodes[static_cast<std::size_t>(node)].lastMove = m_moves++;
  place(node, folder, keep(name));
}

NetMoves::Name NetMoves::keep(std::string_view name) {
  const Name kept{m_names.size(), static_cast<std::uint32_t>(name.size())};
  m_names += name;
  return kept;
}

std::uint64_t NetMoves::placeHash(int parent, std::string_view name) const {
  std::uint64_t hash = std::hash<std::string_view>{}(name) ^
                       (static_cast<std::uint64_t>(static_cast<std::uint32_t>(parent)) * 0x9E3779B97F4A7C15ULL);
  hash = (hash ^ (hash >> 31)) * 0xBF58476D1CE4E5B9ULL;
  return hash ^ (hash >> 29);
}

// The node of a name in a folder, made when it is not known yet: a file no move named before
// is where it has always been.
int NetMoves::child(int parent, std::string_view name) {
  if (const int known = occupant(parent, name); known >= 0) return known;
  const int node = static_cast<int>(m_nodes.size());
  Node& made = m_nodes.emplace_back();
  made.parent = parent;
  made.name = keep(name);
  m_nodes[static_cast<std::size_t>(parent)].folder = true;
  list(node);
  return node;
}

// The node at a path, part by part from its root.
int NetMoves::walk(std::string_view path) {
  int node = kRelativeRoot;
  if (!path.empty() && path.front() == kSeparator) {
    node = kAbsoluteRoot;
    path.remove_prefix(1);
  }
  for (;;) {
    const std::size_t end = path.find(kSeparator);
    node = child(node, path.substr(0, end));
    if (end == std::string_view::npos) return node;
    path.remove_prefix(end + 1);
  }
}

int NetMoves::nodeAt(std::string_view path) {
  std::string_view name;
  const int folder = folderOf(path, name);
  return child(folder, name);
}

// The folder of a path and its last part. Paths come in runs of one folder: the last folder
// found is kept.
int NetMoves::folderOf(std::string_view path, std::string_view& name) {
  const std::size_t last = path.rfind(kSeparator);
  if (last == std::string_view::npos) {
    name = path;
    return kRelativeRoot;
  }
  name = path.substr(last + 1);
  if (last == 0) return kAbsoluteRoot;
  const std::string_view folder = path.substr(0, last);
  if (m_found < 0 || m_foundPath != folder) {
    m_found = walk(folder);
    m_foundPath.assign(folder);
  }
  return m_found;
}

// A folder's path as the start of the paths in it: "/" for the absolute root, nothing for the
// relative one, else the path and '/'. The last folder spelled is kept.
const std::string& NetMoves::folderText(int folder) const {
  if (folder == m_spelled) return m_spelledText;
  m_trail.clear();
  int at = folder;
  for (; m_nodes[static_cast<std::size_t>(at)].parent >= 0; at = m_nodes[static_cast<std::size_t>(at)].parent) {
    m_trail.push_back(at);
  }
  m_spelledText.clear();
  if (at == kAbsoluteRoot) m_spelledText += kSeparator;
  for (std::size_t i = m_trail.size(); i-- > 0;) {
    m_spelledText += text(m_nodes[static_cast<std::size_t>(m_trail[i])].name);
    m_spelledText += kSeparator;
  }
  m_spelled = folder;
  return m_spelledText;
}

void NetMoves::forgetPaths() const {
  m_found = -1;
  m_spelled = -1;
}

// Whether node is folder or lies anywhere inside it.
bool NetMoves::isInside(int node, int folder) const {
  for (int at = node; at >= 0; at = m_nodes[static_cast<std::size_t>(at)].parent) {
    if (at == folder) return true;
  }
  return false;
}

bool NetMoves::isDisplaced(const Node& node) const {
  return node.lastMove >= 0 && (node.parent != node.initialParent || text(node.name) != text(node.initialName));
}

void NetMoves::place(int node, int parent, Name name) {
  Node& n = m_nodes[static_cast<std::size_t>(node)];
  if (n.initialParent < 0) {
    n.initialParent = n.parent;
    n.initialName = n.name;
  }
  if (isDisplaced(n)) --m_displaced;
  // A folder's move changes the paths of everything in it.
  if (n.folder) forgetPaths();
  unlist(node);
  n.parent = parent;
  n.name = name;
  m_nodes[static_cast<std::size_t>(parent)].folder = true;
  list(node);
  if (isDisplaced(n)) ++m_displaced;
}

// The slot a place's hash starts its search at: its high half scaled to the table.
std::size_t NetMoves::home(std::uint64_t slot) const {
  return static_cast<std::size_t>(((slot >> 32) * m_places.size()) >> 32);
}

void NetMoves::unlist(int node) {
  const Node& n = m_nodes[static_cast<std::size_t>(node)];
  const std::uint64_t listed = (placeHash(n.parent, text(n.name)) & ~kNodeBits) | static_cast<std::uint64_t>(node + 1);
  const std::size_t mask = m_places.size() - 1;
  std::size_t at = home(listed);
  for (; m_places[at] != listed; at = (at + 1) & mask) {
    if (m_places[at] == 0) return;  // another node took its place
  }
  m_places[at] = 0;
  --m_listed;
  // The slots after it that could not have their home, up to the next empty one, close up.
  for (std::size_t next = (at + 1) & mask; m_places[next] != 0; next = (next + 1) & mask) {
    const std::size_t wanted = home(m_places[next]);
    const bool reached = at <= next ? at < wanted && wanted <= next : at < wanted || wanted <= next;
    if (reached) continue;
    m_places[at] = m_places[next];
    m_places[next] = 0;
    at = next;
  }
}

// A node listed at the place of another takes it: the other one can no longer be found by its
// path (the moves added could not all have been made).
void NetMoves::list(int node) {
  if (2 * (m_listed + 1) > m_places.size()) growPlaces();
  const Node& n = m_nodes[static_cast<std::size_t>(node)];
  const std::uint64_t slot = (placeHash(n.parent, text(n.name)) & ~kNodeBits) | static_cast<std::uint64_t>(node + 1);
  const std::size_t mask = m_places.size() - 1;
  for (std::size_t at = home(slot);; at = (at + 1) & mask) {
    const std::uint64_t held = m_places[at];
    if (held == 0) {
      m_places[at] = slot;
      ++m_listed;
      return;
    }
    if ((held & ~kNodeBits) != (slot & ~kNodeBits)) continue;
    const Node& other = m_nodes[static_cast<std::size_t>(nodeOf(held))];
    if (other.parent != n.parent || text(other.name) != text(n.name)) continue;
    m_places[at] = slot;
    forgetPaths();
    return;
  }
}

void NetMoves::growPlaces() {
  std::vector<std::uint64_t> slots(2 * m_places.size(), 0);
  m_places.swap(slots);
  const std::size_t mask = m_places.size() - 1;
  for (const std::uint64_t slot : slots) {
    if (slot == 0) continue;
    std::size_t at = home(slot);
    while (m_places[at] != 0) at = (at + 1) & mask;
    m_places[at] = slot;
  }
}

int NetMoves::occupant(int parent, std::string_view name) const {
  const std::uint64_t hash = placeHash(parent, name) & ~kNodeBits;
  const std::size_t mask = m_places.size() - 1;
  for (std::size_t at = home(hash);; at = (at + 1) & mask) {
    const std::uint64_t slot = m_places[at];
    if (slot == 0) return -1;
    if ((slot & ~kNodeBits) != hash) continue;
    const Node& n = m_nodes[static_cast<std::size_t>(nodeOf(slot))];
    if (n.parent == parent && text(n.name) == name) return nodeOf(slot);
  }
}

void NetMoves::appendPath(std::string& out, int node) const {
  const Node& n = m_nodes[static_cast<std::size_t>(node)];
  pathTo(out, n.parent, n.name);
}

void NetMoves::pathTo(std::string& out, int folder, Name name) const {
  out += folderText(folder);
  out += text(name);
}

}  // namespace tavisto
