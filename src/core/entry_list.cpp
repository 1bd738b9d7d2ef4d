/*
 * Keeps a table of text cells in chunks of raw memory and finds each cell by its row and column.
 * Writes go through storedRow(), which first makes the rows up to the one asked for; reads beyond
 * the rows made get one shared empty cell. The row count is kept apart from the rows made, so
 * changing it neither makes nor destroys a row. The observer, when set, is told once a change is
 * in place.
 */
#include "core/entry_list.h"

#include <array>
#include <cstddef>
#include <new>

#include "core/text.h"

namespace tavisto {

namespace {
const CellText kEmptyCell{};

// The titles as written, by column; column 0 has none.
constexpr std::array<const char*, kColumnCount> kWrittenTitles = {
    "",
    translatable("EntryList", "フォルダパス"),
    translatable("EntryList", "ファイル名"),
    translatable("EntryList", "(変更後)フォルダパス"),
    translatable("EntryList", "(変更後)ファイル名"),
    translatable("EntryList", "変更結果"),
};
}  // namespace

std::string columnTitle(Column column) {
  const std::string_view written = writtenColumnTitle(column);
  return written.empty() ? std::string() : translate("EntryList", written.data());
}

std::string_view writtenColumnTitle(Column column) {
  if (column <= ROW_COUNT || column >= kColumnCount) return {};
  return kWrittenTitles[static_cast<std::size_t>(column)];
}

EntryList::~EntryList() {
  // To their unique_ptr the chunks are plain bytes, so the rows made in them must be destroyed by
  // hand before the chunks go.
  for (int row = 0; row < m_madeRows; ++row) rowAt(row).~Row();
}

void EntryList::setRowCount(int rows) {
  if (rows < 0) rows = 0;
  if (rows == m_rowCount) return;
  m_rowCount = rows;
  if (m_observer != nullptr) m_observer->rowCountChanged();
}

const CellText& EntryList::cellText(Column column, int row) const {
  if (!stored(column) || row < 0 || row >= m_madeRows) return kEmptyCell;
  return rowAt(row)[static_cast<std::size_t>(column) - 1];
}

std::string_view EntryList::cell(Column column, int row) const {
  return cellText(column, row).view();
}

void EntryList::setCell(Column column, int row, CellText text) {
  if (!stored(column) || row < 0) return;
  storedRow(row)[static_cast<std::size_t>(column) - 1] = std::move(text);
  if (m_observer != nullptr) m_observer->cellChanged(column, row);
}

EntryList::Row& EntryList::rowAt(int row) const {
  std::byte* chunk = m_chunks[static_cast<std::size_t>(row / kChunkRows)].get();
  return std::launder(reinterpret_cast<Row*>(chunk))[row % kChunkRows];
}

EntryList::Row& EntryList::storedRow(int row) {
  auto chunk = static_cast<std::size_t>(row / kChunkRows);
  while (m_chunks.size() <= chunk) {
    m_chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(sizeof(Row) * kChunkRows));
  }
  // m_madeRows rises only once a row is constructed, so it equals the number of live rows, which
  // the reads and the destructor rely on. In a new list, a write to row 3 makes rows 0 to 3.
  for (; m_madeRows <= row; ++m_madeRows) new (&rowAt(m_madeRows)) Row();
  return rowAt(row);
}

bool EntryList::holdsNoEntry() const {
  // A row count of 0 or 1 gives an entry count of -1 or 0, so a list without an entry row answers
  // false as well.
  if (entryCount() != 1) return false;
  for (int column = DIR_PATH; column < kColumnCount; ++column) {
    if (!cell(static_cast<Column>(column), 1).empty()) return false;
  }
  return true;
}

}  // namespace tavisto
