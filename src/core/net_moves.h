#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavisto {

/// Where a sequence of moves took each file in the end, and the moves that take every file
/// back. A move of a folder takes everything in it along, so a later move may name a file by a
/// path under the folder's new name; a file moved several times, or through a temporary name,
/// is one file from where it was to where it is, and a file back where it was moved no more.
/// Paths are bytes split at '/': one that starts with '/' is absolute, any other is relative
/// to a folder of its own; the paths given back are spelled as the ones given. Each move costs
/// a hash look-up per part of its paths (one for paths in the folder of the path before), and
/// each file named about a hundred bytes beside its name.
class NetMoves {
 public:
  /// Room is made for about `moves` moves, which saves growing it on the way.
  explicit NetMoves(std::size_t moves = 0);
  NetMoves(const NetMoves&) = delete;
  NetMoves& operator=(const NetMoves&) = delete;

  /// Adds a move made after the ones added before: what was at `from` (a file, or a folder
  /// with everything in it) is at `to` now. A move that cannot have been made (a folder into
  /// itself) changes nothing.
  void add(std::string_view from, std::string_view to);

  /// Whether every file that moved is where it was before the first move.
  bool isEmpty() const { return m_displaced == 0; }

  /// Calls visit with the moves that take every file back, one for each file that is not
  /// where it was, each path spelled as it is when its move comes, in an order in which each
  /// can follow the one before. The file moved last goes first, but a file goes before the
  /// files going back that are folders it lies in or goes back into (so that, where the moves
  /// allow, every path is as the moves left it); a file goes after the file that holds the name
  /// it goes back to (the members of a cycle, such as a swap, come one after another, each
  /// going to the next one's name, spelled before the first of them goes, starting where the
  /// order-safe rename run can move them), and after a folder of its old path that lies inside
  /// it now. Without files that moved more than once or with a folder of theirs, this is every
  /// move turned around, last first. Afterwards every file is back (isEmpty()), unless the
  /// moves added could not all have been made one after the other.
  void takeBack(const std::function<void(std::string_view from, std::string_view to)>& visit);

 private:
  static constexpr char kSeparator = '/';
  static constexpr int kAbsoluteRoot = 0;
  static constexpr int kRelativeRoot = 1;
  // The states of a node in takeBack.
  enum : unsigned char { kToGoBack, kOnTheWalk, kGoneBack };

  // A name kept in m_names.
  struct Name {
    std::size_t at = 0;
    std::uint32_t size = 0;
  };
  // A file or folder: where it is (a parent and a name), and where it was before its first
  // move. The two roots (absolute, relative) have no parent.
  struct Node {
    int parent = -1;
    int initialParent = -1;
    long long lastMove = -1;  // the number of the node's last move; -1 while it never moved
    Name name;
    Name initialName;
    unsigned char state = 0;  // for takeBack
    bool folder = false;      // whether a node was ever in it
    int cycleAt = -1;         // for takeBack: its place in the cycle going back, if any
  };

  std::string_view text(Name name) const { return std::string_view(m_names).substr(name.at, name.size); }
  Name keep(std::string_view name);
  std::uint64_t placeHash(int parent, std::string_view name) const;
  int child(int parent, std::string_view name);
  int walk(std::string_view path);
  int nodeAt(std::string_view path);
  int folderOf(std::string_view path, std::string_view& name);
  const std::string& folderText(int folder) const;
  void forgetPaths() const;
  bool isInside(int node, int folder) const;
  bool isDisplaced(const Node& node) const;
  void place(int node, int parent, Name name);
  std::size_t home(std::uint64_t slot) const;
  void unlist(int node);
  void list(int node);
  void growPlaces();
  int occupant(int parent, std::string_view name) const;
  // Which nodes away from their place should go before which (see preferences()).
  struct Preferences {
    std::vector<int> byMove;                // the nodes away from their place, last move first
    std::vector<std::size_t> firstFolder;   // per node, where its folders start in folders
    std::vector<int> folders;               // the nodes each node should go before, end to end
    std::vector<std::size_t> firstInside;   // per node, where its nodes start in inside
    std::vector<int> inside;                // the nodes that should go before each node
  };
  Preferences preferences() const;
  std::vector<int> offerOrder(const Preferences& preferred) const;
  int holder(int node) const;
  int folderBlocker(int node, bool onTheWalkToo) const;
  std::vector<int> cycleOfNames(int node);
  std::size_t cycleStart(const std::vector<int>& members);
  bool startWorks(const std::vector<int>& members, std::size_t start) const;
  void appendPath(std::string& out, int node) const;
  void pathTo(std::string& out, int folder, Name name) const;
  void takeBackOne(int node, const std::function<void(std::string_view, std::string_view)>& visit);
  void takeBackCycle(const std::vector<int>& members,
                     const std::function<void(std::string_view, std::string_view)>& visit);

  std::vector<Node> m_nodes;
  std::string m_names;  // every name given, end to end
  // The nodes by their place, in open addressing: a slot holds the high half of the place's
  // hash above the node's number plus one, 0 when empty; at most half the slots are used.
  std::vector<std::uint64_t> m_places;
  std::size_t m_listed = 0;
  long long m_moves = 0;
  long long m_displaced = 0;
  std::string m_from;
  std::string m_to;
  mutable std::vector<int> m_trail;
  // The last folder found by its path, and the last folder whose path was spelled, each with
  // that path; a move of a folder (or onto a known place) forgets them.
  mutable std::string m_foundPath;
  mutable int m_found = -1;
  mutable std::string m_spelledText;
  mutable int m_spelled = -1;
};

}  // namespace tavisto
