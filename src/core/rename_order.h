#pragma once

#include <cstddef>
#include <vector>

namespace tavisto {

class RenameCheck;

/// The order of an order-safe rename run: every row whose file must move away before another
/// row can take its name moves first, and each cycle (a swap, a→b→c→a) is broken with one
/// temporary name. Made from a check of the list alone.
class RenameOrder {
 public:
  /// A piece of the run: one row, or one cycle whose rows are given so that each row's new
  /// path is the old path of the next one, and the last row's new path that of the first.
  struct Unit {
    std::size_t first = 0;  // index into rows()
    std::size_t count = 0;
    bool cycle = false;
  };

  /// Orders the rows the check expects to move; other rows are left out.
  explicit RenameOrder(const RenameCheck& check);

  const std::vector<Unit>& units() const { return m_units; }
  const std::vector<int>& rows() const { return m_rows; }

 private:
  std::vector<Unit> m_units;
  std::vector<int> m_rows;
};

}  // namespace tavisto
