#include "testing/entry_cells.h"

namespace tavisto {

std::vector<std::string> rowCells(const EntryList& entries, int row) {
  std::vector<std::string> cells;
  for (int column = 0; column < kColumnCount; ++column) {
    cells.emplace_back(entries.cell(static_cast<Column>(column), row));
  }
  return cells;
}

std::vector<std::string> columnCells(const EntryList& entries, Column column) {
  std::vector<std::string> cells;
  for (int row = 1; row < entries.rowCount(); ++row) cells.emplace_back(entries.cell(column, row));
  return cells;
}

}  // namespace tavisto
