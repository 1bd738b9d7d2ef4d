#pragma once

#include <vector>

namespace tavisto {

class RenameCheck;

/// The order of an order-safe rename run: every row whose file must move away before another
/// row can take its name moves first, and each cycle (a swap, a→b→c→a) is broken with one
/// temporary name. Made from a check of the list alone.
class RenameOrder {
 public:
  /// Orders the rows the check expects to move; other rows are left out.
  explicit RenameOrder(const RenameCheck& check);

  /// The run's steps in order, four bytes a row: a row number above 0 is a row that moves on
  /// its own; -k starts a cycle of the k rows that follow, given so that each row's new path
  /// is the next one's old path and the last one's new path the first one's old path.
  const std::vector<int>& steps() const { return m_steps; }

 private:
  std::vector<int> m_steps;
};

}  // namespace tavisto
