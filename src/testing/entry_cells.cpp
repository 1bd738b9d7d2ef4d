/*
 * Copies cells of an EntryList out as strings, by row or by column, and fills a list from rows of
 * strings. Entries count from row 1, so the list's row count is one more than its number of
 * entries.
 */
#include "testing/entry_cells.h"

namespace tavisto {

std::vector<std::string> rowCells(const EntryList& entries, int row) {
  std::vector<std::string> cells;
  for (int column = DIR_PATH; column < kColumnCount; ++column) {
    cells.emplace_back(entries.cell(static_cast<Column>(column), row));
  }
  return cells;
}

void setEntryRows(EntryList& entries, const std::vector<std::vector<std::string>>& rows) {
  entries.setRowCount(static_cast<int>(rows.size()) + 1);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int row = static_cast<int>(k) + 1;
    for (Column column : {DIR_PATH, FILE_NAME, DIR_PATH_AFTER, FILE_NAME_AFTER}) {
      // The column's value less one is its place in the row given; a row with too few items makes
      // at() throw std::out_of_range.
      entries.setCell(column, row, rows[k].at(static_cast<std::size_t>(column) - 1));
    }
  }
}

std::vector<std::string> columnCells(const EntryList& entries, Column column) {
  std::vector<std::string> cells;
  for (int row = 1; row < entries.rowCount(); ++row) cells.emplace_back(entries.cell(column, row));
  return cells;
}

}  // namespace tavisto
