#include "core/entry_list.h"

#include <cstddef>

namespace tavisto {

namespace {
const CellText kEmptyCell{};
}

void EntryList::setRowCount(int rows) {
  if (rows < 0) rows = 0;
  if (rows == m_rowCount) return;
  m_rowCount = rows;
  if (m_observer != nullptr) m_observer->rowCountChanged();
}

const CellText& EntryList::cellText(Column column, int row) const {
  if (row < 0) return kEmptyCell;
  auto chunk = static_cast<std::size_t>(row / kChunkRows);
  if (chunk >= m_chunks.size()) return kEmptyCell;
  return m_chunks[chunk][row % kChunkRows][column];
}

std::string_view EntryList::cell(Column column, int row) const {
  return cellText(column, row).view();
}

void EntryList::setCell(Column column, int row, CellText text) {
  if (row < 0) return;
  storedRow(row)[column] = std::move(text);
  if (m_observer != nullptr) m_observer->cellChanged(column, row);
}

EntryList::Row& EntryList::storedRow(int row) {
  auto chunk = static_cast<std::size_t>(row / kChunkRows);
  while (m_chunks.size() <= chunk) m_chunks.push_back(std::make_unique<Row[]>(kChunkRows));
  return m_chunks[chunk][row % kChunkRows];
}

}  // namespace tavisto
