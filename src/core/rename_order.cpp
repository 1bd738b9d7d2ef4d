#include "core/rename_order.h"

#include <algorithm>
#include <cstddef>

#include "core/rename_check.h"

namespace tavisto {

RenameOrder::RenameOrder(const RenameCheck& check) {
  const int n = check.entryCount();
  enum : unsigned char { kPending, kOnWalk, kDone };
  std::vector<unsigned char> state(static_cast<std::size_t>(n) + 1, kDone);
  for (int row = 1; row <= n; ++row) {
    if (willMove(check.kind(row))) state[static_cast<std::size_t>(row)] = kPending;
  }
  const auto pending = [&](int row) { return row > 0 && state[static_cast<std::size_t>(row)] == kPending; };
  std::vector<int> walk;
  for (int start = 1; start <= n; ++start) {
    if (!pending(start)) continue;
    // Follow each row to the row whose file holds its new path: that one must move first.
    walk.clear();
    int row = start;
    while (pending(row)) {
      state[static_cast<std::size_t>(row)] = kOnWalk;
      walk.push_back(row);
      row = check.holder(row);
    }
    std::size_t chainEnd = walk.size();
    if (row > 0 && state[static_cast<std::size_t>(row)] == kOnWalk) {
      // The walk came back to a row of its own: from there on it is a cycle, which moves first.
      chainEnd = static_cast<std::size_t>(std::find(walk.begin(), walk.end(), row) - walk.begin());
      m_steps.push_back(-static_cast<int>(walk.size() - chainEnd));
      m_steps.insert(m_steps.end(), walk.begin() + static_cast<std::ptrdiff_t>(chainEnd), walk.end());
    }
    // The rows before it move from the end of the walk back to its start.
    for (std::size_t i = chainEnd; i-- > 0;) m_steps.push_back(walk[i]);
    for (int seen : walk) state[static_cast<std::size_t>(seen)] = kDone;
  }
}

}  // namespace tavisto
