#include "core/net_moves.h"

#include <algorithm>
#include <queue>
#include <utility>

// How NetMoves takes every file back: the order of the moves, and the cycles.

namespace tavisto {

// The node at the place this one goes back to, if another.
int NetMoves::holder(int node) const {
  const Node& n = m_nodes[static_cast<std::size_t>(node)];
  const int at = occupant(n.initialParent, text(n.initialName));
  return at == node ? -1 : at;
}

// When the folder this node goes back into lies inside it now: the node on the way down to
// that folder nearest to it that has still to go back (waiting, or on the walk too when
// asked), which must go first. -1 when there is none.
int NetMoves::folderBlocker(int node, bool onTheWalkToo) const {
  const Node& n = m_nodes[static_cast<std::size_t>(node)];
  m_trail.clear();
  for (int folder = n.initialParent; folder >= 0; folder = m_nodes[static_cast<std::size_t>(folder)].parent) {
    if (folder != node) {
      m_trail.push_back(folder);
      continue;
    }
    for (auto it = m_trail.rbegin(); it != m_trail.rend(); ++it) {
      const Node& below = m_nodes[static_cast<std::size_t>(*it)];
      const bool pending = below.state == kToGoBack || (onTheWalkToo && below.state == kOnTheWalk);
      if (pending && isDisplaced(below)) return *it;
    }
    return -1;
  }
  return -1;
}

// The members of the cycle of names through the node, each one's place being where the one
// before goes back to, marked with their place in it (which the caller clears). Empty, with no
// mark, when the holders from the node do not come back to it.
std::vector<int> NetMoves::cycleOfNames(int node) {
  std::vector<int> members{node};
  m_nodes[static_cast<std::size_t>(node)].cycleAt = 0;
  for (int next = holder(node); next != node; next = holder(next)) {
    const bool pending = next >= 0 && m_nodes[static_cast<std::size_t>(next)].state != kGoneBack &&
                         isDisplaced(m_nodes[static_cast<std::size_t>(next)]);
    if (!pending || m_nodes[static_cast<std::size_t>(next)].cycleAt >= 0) {
      for (const int member : members) m_nodes[static_cast<std::size_t>(member)].cycleAt = -1;
      members.clear();
      break;
    }
    m_nodes[static_cast<std::size_t>(next)].cycleAt = static_cast<int>(members.size());
    members.push_back(next);
  }
  return members;
}

// Which nodes away from their place should go before which: each before the ones that are
// folders it lies in now, or folders it goes back into, so that the paths of its move are as
// the moves left them.
NetMoves::Preferences NetMoves::preferences() const {
  const std::size_t count = m_nodes.size();
  Preferences preferred;
  std::vector<int>& byMove = preferred.byMove;
  byMove.assign(static_cast<std::size_t>(m_moves), -1);
  for (std::size_t node = 2; node < count; ++node) {
    if (isDisplaced(m_nodes[node])) byMove[static_cast<std::size_t>(m_nodes[node].lastMove)] = static_cast<int>(node);
  }
  std::erase(byMove, -1);
  std::reverse(byMove.begin(), byMove.end());
  // The folders each node goes before, end to end: the first pass counts them, the second
  // writes them down.
  preferred.firstFolder.assign(count + 1, 0);
  std::vector<std::size_t> written(count, 0);
  for (const bool write : {false, true}) {
    for (const int node : byMove) {
      const Node& n = m_nodes[static_cast<std::size_t>(node)];
      for (const int start : {n.parent, n.initialParent}) {
        for (int folder = start; folder >= 0; folder = m_nodes[static_cast<std::size_t>(folder)].parent) {
          if (folder == node || !isDisplaced(m_nodes[static_cast<std::size_t>(folder)])) continue;
          if (write) {
            preferred.folders[preferred.firstFolder[static_cast<std::size_t>(node)] + written[static_cast<std::size_t>(node)]++] =
                folder;
          } else {
            ++preferred.firstFolder[static_cast<std::size_t>(node) + 1];
          }
        }
      }
    }
    if (write) break;
    for (std::size_t i = 1; i <= count; ++i) preferred.firstFolder[i] += preferred.firstFolder[i - 1];
    preferred.folders.resize(preferred.firstFolder[count]);
  }
  // The same the other way: the nodes each folder comes after, latest move first.
  preferred.firstInside.assign(count + 1, 0);
  for (const int folder : preferred.folders) ++preferred.firstInside[static_cast<std::size_t>(folder) + 1];
  for (std::size_t i = 1; i <= count; ++i) preferred.firstInside[i] += preferred.firstInside[i - 1];
  preferred.inside.resize(preferred.folders.size());
  std::fill(written.begin(), written.end(), 0);
  for (const int node : byMove) {
    for (std::size_t i = preferred.firstFolder[static_cast<std::size_t>(node)];
         i < preferred.firstFolder[static_cast<std::size_t>(node) + 1]; ++i) {
      const auto folder = static_cast<std::size_t>(preferred.folders[i]);
      preferred.inside[preferred.firstInside[folder] + written[folder]++] = node;
    }
  }
  return preferred;
}

// The nodes that are away from their place, in the order they are offered to go back: the
// node moved last first, but after the nodes that should go before it. (Where those form a
// loop, the rest follow by their last move.)
std::vector<int> NetMoves::offerOrder(const Preferences& preferred) const {
  const std::vector<int>& byMove = preferred.byMove;
  if (preferred.folders.empty()) return byMove;
  const std::size_t count = m_nodes.size();
  std::vector<std::size_t> waiting(count, 0);
  for (std::size_t node = 0; node < count; ++node) {
    waiting[node] = preferred.firstInside[node + 1] - preferred.firstInside[node];
  }
  std::priority_queue<std::pair<long long, int>> ready;
  for (const int node : byMove) {
    if (waiting[static_cast<std::size_t>(node)] == 0) ready.emplace(m_nodes[static_cast<std::size_t>(node)].lastMove, node);
  }
  std::vector<int> order;
  order.reserve(byMove.size());
  std::vector<unsigned char> offered(count, 0);
  for (std::size_t left = 0; order.size() < byMove.size();) {
    if (ready.empty()) {
      // A loop of folders: the latest one not offered yet goes next.
      while (offered[static_cast<std::size_t>(byMove[left])]) ++left;
      ready.emplace(m_nodes[static_cast<std::size_t>(byMove[left])].lastMove, byMove[left]);
    }
    const int node = ready.top().second;
    ready.pop();
    if (offered[static_cast<std::size_t>(node)]) continue;
    offered[static_cast<std::size_t>(node)] = 1;
    order.push_back(node);
    for (std::size_t i = preferred.firstFolder[static_cast<std::size_t>(node)];
         i < preferred.firstFolder[static_cast<std::size_t>(node) + 1]; ++i) {
      const int folder = preferred.folders[i];
      if (--waiting[static_cast<std::size_t>(folder)] == 0 && !offered[static_cast<std::size_t>(folder)]) {
        ready.emplace(m_nodes[static_cast<std::size_t>(folder)].lastMove, folder);
      }
    }
  }
  return order;
}

void NetMoves::takeBack(const std::function<void(std::string_view from, std::string_view to)>& visit) {
  for (Node& node : m_nodes) node.state = kToGoBack;
  const auto waiting = [this](int node) {
    const Node& n = m_nodes[static_cast<std::size_t>(node)];
    return n.state == kToGoBack && isDisplaced(n);
  };
  const auto onTheWalk = [this](int node) { return m_nodes[static_cast<std::size_t>(node)].state == kOnTheWalk; };
  const Preferences preferred = preferences();
  // For each node, the next of the nodes that should go before it to look at.
  std::vector<std::size_t> nextInside(preferred.firstInside.begin(), preferred.firstInside.end() - 1);
  const auto preferredBefore = [&](int node) {
    std::size_t& at = nextInside[static_cast<std::size_t>(node)];
    for (; at < preferred.firstInside[static_cast<std::size_t>(node) + 1]; ++at) {
      if (waiting(preferred.inside[at])) return preferred.inside[at];
    }
    return -1;
  };
  // Each walk follows the nodes that go first, until one can go: the one at the place a node
  // goes back to, one that must leave the folder it goes back into, and the ones that should go
  // before it. A preference gives way where it would keep a node from going back at all. A
  // walk that comes back to a node of its own through the places they hold has found a cycle
  // of names, which goes back as one once no member waits for a node outside it.
  struct Step {
    int node;
    int preferredBy;  // the node whose preference put it on the walk; -1 when it must go first
  };
  std::vector<Step> walk;
  const auto push = [&](int node, int by) {
    m_nodes[static_cast<std::size_t>(node)].state = kOnTheWalk;
    walk.push_back({node, by});
  };
  // When the node on the walk that another waits for was reached through a preference, that
  // preference gives way: the steps from it go off the walk. False when there is none.
  const auto giveWay = [&](int reached) {
    std::size_t from = walk.size() - 1;
    while (walk[from].node != reached) --from;
    for (std::size_t i = walk.size(); i-- > from + 1;) {
      if (walk[i].preferredBy < 0) continue;
      ++nextInside[static_cast<std::size_t>(walk[i].preferredBy)];
      for (std::size_t j = i; j < walk.size(); ++j) m_nodes[static_cast<std::size_t>(walk[j].node)].state = kToGoBack;
      walk.resize(i);
      return true;
    }
    return false;
  };
  for (const int start : offerOrder(preferred)) {
    if (!waiting(start)) continue;
    push(start, -1);
    while (!walk.empty()) {
      const int node = walk.back().node;
      if (const int before = preferredBefore(node); before >= 0) {
        push(before, node);
        continue;
      }
      const int held = holder(node);
      if (held >= 0 && waiting(held)) {
        push(held, -1);
        continue;
      }
      if (held >= 0 && onTheWalk(held)) {
        if (giveWay(held)) continue;
        std::vector<int> members = cycleOfNames(node);
        // The cycle starts at the member the walk met first.
        for (const Step& step : walk) {
          const int at = m_nodes[static_cast<std::size_t>(step.node)].cycleAt;
          if (at < 0) continue;
          std::rotate(members.begin(), members.begin() + at, members.end());
          break;
        }
        int first = -1;  // a node outside the cycle that goes before a member
        int by = -1;
        int stuckOn = -1;  // such a node on the walk already
        for (const int member : members) {
          const int blocking = folderBlocker(member, true);
          if (blocking >= 0 && m_nodes[static_cast<std::size_t>(blocking)].cycleAt < 0) {
            first = blocking;
            if (!waiting(blocking)) stuckOn = blocking;
          }
        }
        const bool stuck = members.empty() || stuckOn >= 0;
        for (const int member : members) {
          const int before = first < 0 ? preferredBefore(member) : -1;
          if (before >= 0 && m_nodes[static_cast<std::size_t>(before)].cycleAt < 0) {
            first = before;
            by = member;
          }
        }
        for (const int member : members) m_nodes[static_cast<std::size_t>(member)].cycleAt = -1;
        if (!stuck && first >= 0) {
          push(first, by);
          continue;
        }
        if (!stuck) {
          takeBackCycle(members, visit);
          std::erase_if(walk, [this](const Step& step) {
            return m_nodes[static_cast<std::size_t>(step.node)].state == kGoneBack;
          });
          continue;
        }
        if (stuckOn >= 0 && giveWay(stuckOn)) continue;
      }
      if (held < 0) {
        if (const int blocking = folderBlocker(node, true); blocking >= 0) {
          if (waiting(blocking)) {
            push(blocking, -1);
            continue;
          }
          if (giveWay(blocking)) continue;
        }
      }
      takeBackOne(node, visit);
      walk.pop_back();
    }
  }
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

// A cycle goes back as the order-safe rename run moves one: its first member steps aside
// under a temporary name outside every member, the others follow from the last one back (a
// folder taking along the paths that lie in it), and the first one comes last. A member cannot
// go into a folder that lies inside it at its turn, so when members lie in one another the
// cycle starts at the first member for which none has to (searched for in cycles of up to 64
// members); else, or when there is none, at its walk's start (the run then fails the cycle and
// moves it back).
std::size_t NetMoves::cycleStart(const std::vector<int>& members) {
  constexpr std::size_t kSearched = 64;
  bool nested = false;
  for (std::size_t i = 0; i < members.size(); ++i) m_nodes[static_cast<std::size_t>(members[i])].cycleAt = static_cast<int>(i);
  for (const int member : members) {
    const Node& n = m_nodes[static_cast<std::size_t>(member)];
    for (const int start : {n.parent, n.initialParent}) {
      for (int folder = start; folder >= 0 && !nested; folder = m_nodes[static_cast<std::size_t>(folder)].parent) {
        nested = m_nodes[static_cast<std::size_t>(folder)].cycleAt >= 0;
      }
    }
  }
  std::size_t start = 0;
  if (nested && members.size() <= kSearched) {
    while (start < members.size() && !startWorks(members, start)) ++start;
    if (start == members.size()) start = 0;
  }
  for (const int member : members) m_nodes[static_cast<std::size_t>(member)].cycleAt = -1;
  return start;
}

// Whether, from that start, no member has to go into a folder that lies inside it.
bool NetMoves::startWorks(const std::vector<int>& members, std::size_t start) const {
  const std::size_t count = members.size();
  std::vector<unsigned char> moved(count, 0);
  // Whether the folder lies inside the member, with the members moved so far in their new places
  // and the first one aside, outside every member.
  const auto inside = [&](int folder, int member) {
    for (std::size_t steps = 0; folder >= 0 && steps <= m_nodes.size(); ++steps) {
      if (folder == member) return true;
      const Node& f = m_nodes[static_cast<std::size_t>(folder)];
      if (f.cycleAt >= 0 && static_cast<std::size_t>(f.cycleAt) == start) return false;
      folder = f.cycleAt >= 0 && moved[static_cast<std::size_t>(f.cycleAt)] ? f.initialParent : f.parent;
    }
    return false;
  };
  for (std::size_t step = count - 1; step > 0; --step) {
    const std::size_t at = (start + step) % count;
    const int member = members[at];
    if (inside(m_nodes[static_cast<std::size_t>(member)].initialParent, member)) return false;
    moved[at] = 1;
  }
  // The first member comes back last, from outside.
  const int first = members[start];
  return !inside(m_nodes[static_cast<std::size_t>(first)].initialParent, first);
}

// Every member's paths are spelled before any of them goes back: each one's new path is the
// next one's old path.
void NetMoves::takeBackCycle(const std::vector<int>& members,
                             const std::function<void(std::string_view, std::string_view)>& visit) {
  const std::size_t start = cycleStart(members);
  for (std::size_t i = 0; i < members.size(); ++i) {
    const int member = members[(start + i) % members.size()];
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
