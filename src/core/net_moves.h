#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tavisto {

/// Where a sequence of moves took each file in the end, and the moves that take every file
/// back. A move of a folder takes everything in it along, so a later move may name a file by a
/// path under the folder's new name; a file moved several times, or through a temporary name,
/// is one file from where it was to where it is, and a file back where it was moved no more.
/// Paths are bytes split at '/': one that starts with '/' is absolute, any other is relative
/// to a folder of its own; the paths given back are spelled as the ones given. Each move costs
/// a hash look-up per part of its paths.
class NetMoves {
 public:
  NetMoves();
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
  /// can follow the one before: the file moved last goes first, but a file goes after the
  /// file that holds the name it goes back to (the members of a cycle, such as a swap, come
  /// one after another, each going to the next one's name), and after a folder of its old
  /// path that is inside it now. Without files that moved more than once this is every move
  /// turned around, last first. Afterwards every file is back (isEmpty()), unless the moves
  /// added could not all have been made one after the other.
  void takeBack(const std::function<void(std::string_view from, std::string_view to)>& visit);

 private:
  // A file or folder: where it is (a parent and a name), and where it was before its first
  // move. The two roots (absolute, relative) have no parent.
  struct Node {
    int parent = -1;
    int initialParent = -1;
    long long lastMove = -1;  // the number of the node's last move; -1 while it never moved
    std::string name;
    std::string initialName;
    unsigned char state = 0;  // for takeBack
  };
  // A name in a folder, looked for without a node.
  struct Place {
    int parent;
    std::string_view name;
  };
  // The nodes by their place: hashing and comparison look the nodes up.
  struct PlaceHash {
    using is_transparent = void;
    const std::vector<Node>* nodes;
    std::size_t operator()(int node) const;
    std::size_t operator()(Place place) const;
  };
  struct SamePlace {
    using is_transparent = void;
    const std::vector<Node>* nodes;
    bool operator()(int a, int b) const;
    bool operator()(int a, Place b) const;
    bool operator()(Place a, int b) const;
  };

  int child(int parent, std::string_view name);
  int nodeAt(std::string_view path);
  int folderOf(std::string_view path, std::string_view& name);
  bool isInside(int node, int folder) const;
  bool isDisplaced(const Node& node) const;
  void place(int node, int parent, std::string_view name);
  void unlist(int node);
  void list(int node);
  int occupant(int parent, std::string_view name) const;
  int blocker(int node) const;
  bool isCycleOfNames(const std::vector<int>& members) const;
  void appendPath(std::string& out, int node) const;
  void pathTo(std::string& out, int folder, std::string_view name) const;
  void takeBackOne(int node, const std::function<void(std::string_view, std::string_view)>& visit);
  void takeBackCycle(const std::vector<int>& members,
                     const std::function<void(std::string_view, std::string_view)>& visit);

  std::vector<Node> m_nodes;
  std::unordered_set<int, PlaceHash, SamePlace> m_places;
  long long m_moves = 0;
  long long m_displaced = 0;
  std::string m_from;
  std::string m_to;
  mutable std::vector<int> m_trail;
};

}  // namespace tavisto
