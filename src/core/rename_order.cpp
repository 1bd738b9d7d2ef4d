#include "core/rename_order.h"

#include <cstddef>
#include <utility>

#include "core/holder_walk.h"
#include "core/rename_check.h"

namespace tavisto {

RenameOrder::RenameOrder(const RenameCheck& check) {
  const int n = check.entryCount();
  std::vector<unsigned char> toWalk(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> movers;
  for (int row = 1; row <= n; ++row) {
    if (!willMove(check.kind(row))) continue;
    toWalk[static_cast<std::size_t>(row)] = 1;
    movers.push_back(row);
  }
  // Each row follows the row whose file holds its new path: that one must move first. A cycle
  // at the walk's end moves first, with one temporary name; then the rows before it, from the
  // end of the walk back to its start.
  walkHolders(std::move(toWalk), movers, [&](int row) { return check.holder(row); }, [&](const HolderWalk& walk) {
    if (walk.closesCycle()) {
      m_steps.push_back(-static_cast<int>(walk.rows.size() - walk.cycleFrom));
      m_steps.insert(m_steps.end(), walk.rows.begin() + static_cast<std::ptrdiff_t>(walk.cycleFrom), walk.rows.end());
    }
    for (std::size_t i = walk.cycleFrom; i-- > 0;) m_steps.push_back(walk.rows[i]);
  });
}

}  // namespace tavisto
