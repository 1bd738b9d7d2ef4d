#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/cell_text.h"

namespace tavisto {

/// The columns of the entry list; their names also form the settings keys of the widths.
enum Column : int {
  ROW_COUNT = 0,        // the row number, which is the row's index; not stored
  DIR_PATH = 1,         // the entry's folder, ending in a delimiter
  FILE_NAME = 2,        // the entry's name
  DIR_PATH_AFTER = 3,   // the edited folder, read back from the edit file
  FILE_NAME_AFTER = 4,  // the edited name, read back from the edit file
  EDIT_STATE = 5,       // the outcome of the entry's rename
  COLUMN_COUNT,         // not a column: the number of columns
};

inline constexpr int kColumnCount = COLUMN_COUNT;
inline constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
    "ROW_COUNT", "DIR_PATH", "FILE_NAME", "DIR_PATH_AFTER", "FILE_NAME_AFTER", "EDIT_STATE"};
static_assert(!kColumnNames[kColumnCount - 1].empty(), "a name for every column");
/// The title of a column in row 0, in the user's language; column 0 has none.
std::string columnTitle(Column column);
/// The same title as written, in Japanese, whatever the user's language: the window makes a
/// column wide enough for it too, so that the width it keeps is the same in every language.
std::string_view writtenColumnTitle(Column column);

/// The entry list: a table of byte strings with a title row (row 0) and one row per entry.
/// Cells of rows at or beyond the row count stay stored: lowering the row count hides rows,
/// raising it shows them again with their cells, and a hidden cell can be written.
/// A row's number is its index, so the list keeps no ROW_COUNT cells: such a cell, like one of
/// a column outside the list, reads as empty text, and writing it does nothing and tells no one.
class EntryList {
 public:
  /// Told after every change, so that a view can later refresh just what changed.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void cellChanged(Column column, int row) = 0;
    virtual void rowCountChanged() = 0;
  };

  /// Row count 2 (the title row and one blank entry row), every cell empty.
  EntryList() = default;
  EntryList(const EntryList&) = delete;
  EntryList& operator=(const EntryList&) = delete;
  ~EntryList();

  int rowCount() const { return m_rowCount; }
  int entryCount() const { return m_rowCount - 1; }
  /// Whether the list is as a new list is: its one entry row blank in every cell.
  bool holdsNoEntry() const;
  void setRowCount(int rows);

  /// A cell never written reads as empty text.
  std::string_view cell(Column column, int row) const;
  const CellText& cellText(Column column, int row) const;
  void setCell(Column column, int row, std::string_view text) { setCell(column, row, CellText(text)); }
  void setCell(Column column, int row, CellText text);

  void setObserver(Observer* observer) { m_observer = observer; }

 private:
  // The stored columns, DIR_PATH to EDIT_STATE; column c is at index c - 1.
  static constexpr int kStoredColumns = kColumnCount - 1;
  using Row = std::array<CellText, kStoredColumns>;
  static bool stored(Column column) { return column > ROW_COUNT && column < kColumnCount; }
  // Rows live in fixed-size chunks, so growing the list never copies rows. Rows are made in
  // order, up to the highest one written, so the unused tail of the last chunk takes no memory.
  // A chunk is a little under 192 KiB, so that with the allocator's own header it still fills
  // whole pages.
  static constexpr int kChunkRows = (192 * 1024 - 64) / sizeof(Row);
  static_assert(sizeof(Row) == kStoredColumns * sizeof(CellText), "rows are packed");

  Row& rowAt(int row) const;
  Row& storedRow(int row);

  std::vector<std::unique_ptr<std::byte[]>> m_chunks;
  int m_madeRows = 0;
  int m_rowCount = 2;
  Observer* m_observer = nullptr;
};

}  // namespace tavisto
