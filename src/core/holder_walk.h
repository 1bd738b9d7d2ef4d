#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tavisto {

/// One walk of walkHolders(): the rows met in order, each one's new path holding the next
/// one's file. From `cycleFrom` on they form a cycle (the last row's new path holds the file of
/// rows[cycleFrom]); when there is no cycle, cycleFrom is rows.size() and `end` is the row the
/// walk stopped at: one not to be walked, or 0 for none.
struct HolderWalk {
  const std::vector<int>& rows;
  std::size_t cycleFrom;
  int end;

  bool closesCycle() const { return cycleFrom < rows.size(); }
};

/// Walks rows of which each points at most at one other, the row whose file is at its new path
/// (holder(row); 0 or less for none). From each row of `starts` that is still to be walked
/// (toWalk[row] != 0), it follows the holders while they lead to rows still to be walked, and
/// hands each walk to visit(const HolderWalk&) as it ends; a row is walked once, so the whole
/// takes time linear in the rows. toWalk is indexed by row and consumed.
template <class Starts, class Holder, class Visit>
void walkHolders(std::vector<unsigned char> toWalk, const Starts& starts, Holder holder, Visit visit) {
  enum : unsigned char { kDone, kPending, kOnWalk };
  const auto at = [](int row) { return static_cast<std::size_t>(row); };
  std::vector<int> walk;
  for (const int start : starts) {
    if (toWalk[at(start)] != kPending) continue;
    walk.clear();
    int row = start;
    while (row > 0 && toWalk[at(row)] == kPending) {
      toWalk[at(row)] = kOnWalk;
      walk.push_back(row);
      row = holder(row);
    }
    std::size_t cycleFrom = walk.size();
    if (row > 0 && toWalk[at(row)] == kOnWalk) {
      cycleFrom = static_cast<std::size_t>(std::find(walk.begin(), walk.end(), row) - walk.begin());
    }
    for (const int seen : walk) toWalk[at(seen)] = kDone;
    visit(HolderWalk{walk, cycleFrom, row > 0 ? row : 0});
  }
}

}  // namespace tavisto
