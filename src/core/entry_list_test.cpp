/*
 * Checks the entry list through its public calls: what a new list holds, that cells outlive a
 * lowered row count, which calls reach the observer, and which columns are refused. Recorders
 * derived from the observer note the calls they get, so a test can compare them with the writes it
 * made.
 */
#include "core/entry_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavisto {
namespace {

TEST(EntryListTest, StartsWithOneBlankEntryRow) {
  EntryList entries;
  EXPECT_EQ(entries.rowCount(), 2);
  EXPECT_EQ(entries.entryCount(), 1);
  // Column 0 is read along with the stored ones: it has no cell of its own and must still read as
  // empty text.
  for (int column = 0; column < kColumnCount; ++column) {
    EXPECT_EQ(entries.cell(static_cast<Column>(column), 0), "");
    EXPECT_EQ(entries.cell(static_cast<Column>(column), 1), "");
  }
}

TEST(EntryListTest, HiddenRowsKeepTheirCells) {
  EntryList entries;
  entries.setRowCount(11);
  for (int row = 1; row <= 10; ++row) entries.setCell(FILE_NAME, row, "f" + std::to_string(row));
  entries.setRowCount(3);
  EXPECT_EQ(entries.cell(FILE_NAME, 7), "f7");
  // Row 9000 lies far beyond the row count of 3, yet it is stored. The rows made on the way to it
  // must leave rows 1 to 10 as they were, which the check of row 10 shows.
  entries.setCell(EDIT_STATE, 9000, "written while hidden");
  entries.setRowCount(9001);
  EXPECT_EQ(entries.cell(FILE_NAME, 10), "f10");
  EXPECT_EQ(entries.cell(EDIT_STATE, 9000), "written while hidden");
  // Row 123456 was never made and row -1 cannot exist; both must read as empty text without making
  // rows.
  EXPECT_EQ(entries.cell(EDIT_STATE, 123456), "");
  EXPECT_EQ(entries.cell(EDIT_STATE, -1), "");
}

TEST(EntryListTest, TellsItsObserverOfEveryChange) {
  struct Recorder : EntryList::Observer {
    std::vector<std::pair<Column, int>> cells;
    int rowCounts = 0;
    void cellChanged(Column column, int row) override { cells.emplace_back(column, row); }
    void rowCountChanged() override { ++rowCounts; }
  } recorder;
  EntryList entries;
  entries.setObserver(&recorder);
  entries.setCell(DIR_PATH, 1, "/a/");
  entries.setCell(EDIT_STATE, 7000, "hidden");
  // A negative row is refused before anything is stored, so the recorder must not hear of it.
  entries.setCell(FILE_NAME, -1, "ignored");
  entries.setRowCount(5);
  // The count is 5 already, so this second call returns early and rowCounts stays at 1.
  entries.setRowCount(5);
  const std::vector<std::pair<Column, int>> expected{{DIR_PATH, 1}, {EDIT_STATE, 7000}};
  EXPECT_EQ(recorder.cells, expected);
  EXPECT_EQ(recorder.rowCounts, 1);
}

// The row number is the row's index and is not kept; nor is a column outside the list.
TEST(EntryListTest, KeepsNoRowNumbersNorColumnsOutsideTheList) {
  struct Recorder : EntryList::Observer {
    int cells = 0;
    void cellChanged(Column, int) override { ++cells; }
    void rowCountChanged() override {}
  } recorder;
  EntryList entries;
  entries.setObserver(&recorder);
  entries.setRowCount(4);
  // Each stored column gets its own name as text, so a write that landed in a neighbouring column
  // would show in the last loop.
  for (Column column : {DIR_PATH, FILE_NAME, DIR_PATH_AFTER, FILE_NAME_AFTER, EDIT_STATE})
    entries.setCell(column, 3, std::string(kColumnNames[static_cast<std::size_t>(column)]));
  // Taken after the five accepted writes, so that a call for a refused one would raise the count
  // above it.
  const int told = recorder.cells;
  for (Column column : {ROW_COUNT, COLUMN_COUNT, static_cast<Column>(-1), static_cast<Column>(1000)}) {
    entries.setCell(column, 3, "not kept");
    entries.setCell(column, 9000, "not kept either");
    EXPECT_EQ(entries.cell(column, 3), "");
    EXPECT_EQ(entries.cellText(column, 3).view(), "");
  }
  EXPECT_EQ(recorder.cells, told);
  for (Column column : {DIR_PATH, FILE_NAME, DIR_PATH_AFTER, FILE_NAME_AFTER, EDIT_STATE})
    EXPECT_EQ(entries.cell(column, 3), kColumnNames[static_cast<std::size_t>(column)]);
}

}  // namespace
}  // namespace tavisto
