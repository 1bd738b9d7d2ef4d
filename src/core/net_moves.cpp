#include "core/net_moves.h"

#include <algorithm>
#include <cstdint>

namespace tavisto {

namespace {

constexpr char kSeparator = '/';
constexpr int kAbsoluteRoot = 0;
constexpr int kRelativeRoot = 1;

// The states of a node in takeBack.
enum : unsigned char { kToGoBack, kOnTheWalk, kGoneBack };

std::size_t placeHash(int parent, std::string_view name) {
  const std::uint64_t bytes = std::hash<std::string_view>{}(name);
  const std::uint64_t folder = static_cast<std::uint32_t>(parent);
  return static_cast<std::size_t>(bytes ^ (folder * 0x9E3779B97F4A7C15ULL));
}

}  // namespace

std::size_t NetMoves::PlaceHash::operator()(int node) const {
  const Node& n = (*nodes)[static_cast<std::size_t>(node)];
  return placeHash(n.parent, n.name);
}

std::size_t NetMoves::PlaceHash::operator()(Place place) const { return placeHash(place.parent, place.name); }

bool NetMoves::SamePlace::operator()(int a, int b) const {
  const Node& x = (*nodes)[static_cast<std::size_t>(a)];
  const Node& y = (*nodes)[static_cast<std::size_t>(b)];
  return x.parent == y.parent && x.name == y.name;
}

bool NetMoves::SamePlace::operator()(int a, Place b) const {
  const Node& x = (*nodes)[static_cast<std::size_t>(a)];
  return x.parent == b.parent && x.name == b.name;
}

bool NetMoves::SamePlace::operator()(Place a, int b) const { return (*this)(b, a); }

NetMoves::NetMoves() : m_nodes(2), m_places(64, PlaceHash{&m_nodes}, SamePlace{&m_nodes}) {}

void NetMoves::add(std::string_view from, std::string_view to) {
  const int node = nodeAt(from);
  std::string_view name;
  const int folder = folderOf(to, name);
  if (isInside(folder, node)) return;
  const Node& moved = m_nodes[static_cast<std::size_t>(node)];
  if (moved.parent == folder && moved.name == name) return;
  m_nodes[static_cast<std::size_t>(node)].lastMove = m_moves++;
  place(node, folder, name);
}

// The node of a name in a folder, made when it is not known yet: a file no move named before
// is where it has always been.
int NetMoves::child(int parent, std::string_view name) {
  if (const int known = occupant(parent, name); known >= 0) return known;
  const int node = static_cast<int>(m_nodes.size());
  Node& made = m_nodes.emplace_back();
  made.parent = parent;
  made.name.assign(name);
  list(node);
  return node;
}

int NetMoves::nodeAt(std::string_view path) {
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

int NetMoves::folderOf(std::string_view path, std::string_view& name) {
  const std::size_t last = path.rfind(kSeparator);
  if (last == std::string_view::npos) {
    name = path;
    return kRelativeRoot;
  }
  name = path.substr(last + 1);
  return last == 0 ? kAbsoluteRoot : nodeAt(path.substr(0, last));
}

// Whether node is folder or lies anywhere inside it.
bool NetMoves::isInside(int node, int folder) const {
  for (int at = node; at >= 0; at = m_nodes[static_cast<std::size_t>(at)].parent) {
    if (at == folder) return true;
  }
  return false;
}

bool NetMoves::isDisplaced(const Node& node) const {
  return node.lastMove >= 0 && (node.parent != node.initialParent || node.name != node.initialName);
}

void NetMoves::place(int node, int parent, std::string_view name) {
  Node& n = m_nodes[static_cast<std::size_t>(node)];
  if (n.initialParent < 0) {
    n.initialParent = n.parent;
    n.initialName = n.name;
  }
  if (isDisplaced(n)) --m_displaced;
  unlist(node);
  n.parent = parent;
  n.name.assign(name);
  list(node);
  if (isDisplaced(n)) ++m_displaced;
}

void NetMoves::unlist(int node) {
  const auto listed = m_places.find(node);
  if (listed != m_places.end() && *listed == node) m_places.erase(listed);
}

// A node listed at the place of another takes it: the other one can no longer be found by its
// path (the moves added could not all have been made).
void NetMoves::list(int node) {
  const auto [listed, added] = m_places.insert(node);
  if (added || *listed == node) return;
  m_places.erase(listed);
  m_places.insert(node);
}

int NetMoves::occupant(int parent, std::string_view name) const {
  const auto listed = m_places.find(Place{parent, name});
  return listed == m_places.end() ? -1 : *listed;
}

// The node that must go back before this one can: the one at the place it goes back to, or
// else, when the folder it goes back into is inside it now, the node on the way down to that
// folder nearest to it that has still to go back. -1 when there is none.
int NetMoves::blocker(int node) const {
  const Node& n = m_nodes[static_cast<std::size_t>(node)];
  if (const int holder = occupant(n.initialParent, n.initialName); holder >= 0 && holder != node) return holder;
  m_trail.clear();
  for (int folder = n.initialParent; folder >= 0; folder = m_nodes[static_cast<std::size_t>(folder)].parent) {
    if (folder != node) {
      m_trail.push_back(folder);
      continue;
    }
    for (auto it = m_trail.rbegin(); it != m_trail.rend(); ++it) {
      const Node& below = m_nodes[static_cast<std::size_t>(*it)];
      if (below.state == kToGoBack && isDisplaced(below)) return *it;
    }
    return -1;
  }
  return -1;
}

void NetMoves::appendPath(std::string& out, int node) const {
  m_trail.clear();
  int at = node;
  for (; m_nodes[static_cast<std::size_t>(at)].parent >= 0; at = m_nodes[static_cast<std::size_t>(at)].parent) {
    m_trail.push_back(at);
  }
  if (at == kAbsoluteRoot) out += kSeparator;
  for (std::size_t i = m_trail.size(); i-- > 0;) {
    out += m_nodes[static_cast<std::size_t>(m_trail[i])].name;
    if (i > 0) out += kSeparator;
  }
}

void NetMoves::pathTo(std::string& out, int folder, std::string_view name) const {
  appendPath(out, folder);
  if (m_nodes[static_cast<std::size_t>(folder)].parent >= 0) out += kSeparator;
  out += name;
}

void NetMoves::takeBack(const std::function<void(std::string_view from, std::string_view to)>& visit) {
  // The nodes away from their place, by their last move.
  std::vector<int> byMove(static_cast<std::size_t>(m_moves), -1);
  for (std::size_t node = 2; node < m_nodes.size(); ++node) {
    m_nodes[node].state = kToGoBack;
    if (isDisplaced(m_nodes[node])) byMove[static_cast<std::size_t>(m_nodes[node].lastMove)] = static_cast<int>(node);
  }
  const auto waiting = [this](int node) {
    const Node& n = m_nodes[static_cast<std::size_t>(node)];
    return n.state == kToGoBack && isDisplaced(n);
  };
  // Each walk follows the nodes that must go first, until one can go; a walk that comes back
  // to a node of its own through the names they hold is a cycle, which goes back as one.
  std::vector<int> walk;
  for (std::size_t move = byMove.size(); move-- > 0;) {
    const int start = byMove[move];
    if (start < 0 || !waiting(start)) continue;
    m_nodes[static_cast<std::size_t>(start)].state = kOnTheWalk;
    walk.push_back(start);
    while (!walk.empty()) {
      const int node = walk.back();
      const int next = blocker(node);
      if (next >= 0 && waiting(next)) {
        m_nodes[static_cast<std::size_t>(next)].state = kOnTheWalk;
        walk.push_back(next);
        continue;
      }
      if (next >= 0 && m_nodes[static_cast<std::size_t>(next)].state == kOnTheWalk) {
        const auto first = std::find(walk.begin(), walk.end(), next);
        const std::vector<int> members(first, walk.end());
        if (isCycleOfNames(members)) {
          takeBackCycle(members, visit);
          walk.erase(first, walk.end());
          continue;
        }
      }
      takeBackOne(node, visit);
      walk.pop_back();
    }
  }
}

bool NetMoves::isCycleOfNames(const std::vector<int>& members) const {
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Node& n = m_nodes[static_cast<std::size_t>(members[i])];
    if (occupant(n.initialParent, n.initialName) != members[(i + 1) % members.size()]) return false;
  }
  return true;
}

// A node whose old folder is inside it cannot go back (its move is given all the same, and fails).
void NetMoves::takeBackOne(int node, const std::function<void(std::string_view, std::string_view)>& visit) {
  Node& n = m_nodes[static_cast<std::size_t>(node)];
  n.state = kGoneBack;
  m_from.clear();
  appendPath(m_from, node);
  m_to.clear();
  pathTo(m_to, n.initialParent, n.initialName);
  visit(m_from, m_to);
  if (!isInside(n.initialParent, node)) place(node, n.initialParent, n.initialName);
}

// Every member's paths are spelled before any of them goes back: each one's new path is the
// next one's old path.
void NetMoves::takeBackCycle(const std::vector<int>& members,
                             const std::function<void(std::string_view, std::string_view)>& visit) {
  for (int member : members) {
    const Node& n = m_nodes[static_cast<std::size_t>(member)];
    m_from.clear();
    appendPath(m_from, member);
    m_to.clear();
    pathTo(m_to, n.initialParent, n.initialName);
    visit(m_from, m_to);
  }
  for (int member : members) unlist(member);
  for (int member : members) {
    Node& n = m_nodes[static_cast<std::size_t>(member)];
    n.state = kGoneBack;
    if (isInside(n.initialParent, member)) {
      list(member);
    } else {
      place(member, n.initialParent, n.initialName);
    }
  }
}

}  // namespace tavisto
