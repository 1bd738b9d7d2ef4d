/*
 * Drives the table model over a real entry list and checks what a view would see: cell text,
 * headers, edits and the signals sent. A test changes the list, calls settle() so that the queued
 * refresh runs, then reads the model or counts its signals. Edits through setData() reach the list
 * directly, so those checks read it without settling. The list keeps its titles in row 0 and its
 * columns count from 1, so model index (0, 1) is FILE_NAME in list row 1.
 */
#include "app/entry_table_model.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tavisto {
namespace {

class EntryTableModelTest : public ::testing::Test {
 protected:
  void settle() { QCoreApplication::processEvents(); }

  // The order of these members matters: the model is built on the list and the tester on the
  // model, and they are destroyed in reverse, so neither outlives what it refers to. The tester
  // aborts the run as soon as a signal or an index breaks the rules of QAbstractItemModel.
  EntryList entries;
  EntryTableModel model{entries};
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(EntryTableModelTest, ShowsTheListWithRowNumbersAndTitlesAsHeaders) {
  entries.setCell(DIR_PATH, 0, "フォルダパス");
  entries.setCell(EDIT_STATE, 0, "変更結果");
  entries.setCell(DIR_PATH, 1, "/home/u/");
  entries.setCell(FILE_NAME, 1, "a.txt");
  settle();
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.columnCount(), 5);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "フォルダパス");
  EXPECT_EQ(model.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "変更結果");
  EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
  EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "/home/u/");
  EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), "a.txt");
}

TEST_F(EntryTableModelTest, FollowsTheRowCountOnceAPass) {
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  // The count includes the title row, so 100001 list rows make 100000 model rows, and they must
  // arrive as one insertion.
  entries.setRowCount(100001);
  for (int row = 1; row <= 100000; ++row) entries.setCell(FILE_NAME, row, "name");
  EXPECT_EQ(model.rowCount(), 1);  // nothing is shown before the event loop runs
  settle();
  EXPECT_EQ(model.rowCount(), 100000);
  EXPECT_EQ(inserted.count(), 1);
  entries.setRowCount(1);
  settle();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(removed.count(), 1);
  // Shrinking only hides cells: list row 2, written before the count fell to 1, shows its old text
  // again.
  entries.setRowCount(3);
  settle();
  EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), "name");
}

TEST_F(EntryTableModelTest, ARefreshNamesOnlyTheRowsChangedSinceTheLast) {
  entries.setRowCount(101);
  settle();
  QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
  entries.setCell(FILE_NAME, 40, "b");
  entries.setCell(EDIT_STATE, 30, "c");
  entries.setCell(FILE_NAME, 500, "hidden row");
  settle();
  // The changed range spans list rows 30 to 500; clipped to the 100 shown, it is model rows 29 to
  // 99 across all five columns.
  ASSERT_EQ(cells.count(), 1);
  EXPECT_EQ(cells[0][0].toModelIndex(), model.index(29, 0));
  EXPECT_EQ(cells[0][1].toModelIndex(), model.index(99, 4)) << "clipped to the rows shown";
  EXPECT_EQ(headers.count(), 0) << "a cell's change leaves the row numbers as they are";

  cells.clear();
  headers.clear();
  // Row 600 lies past the shown rows, so no cell is named. The title in row 0 is told through the
  // header alone: counted as a cell row, it would stretch the range to 0 to 600 and repaint every
  // shown row.
  entries.setCell(FILE_NAME, 600, "only hidden rows");
  entries.setCell(DIR_PATH, 0, "title");
  settle();
  EXPECT_EQ(cells.count(), 0);
  ASSERT_EQ(headers.count(), 1);
  EXPECT_EQ(headers[0][0].value<Qt::Orientation>(), Qt::Horizontal);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "title");

  entries.setRowCount(601);
  settle();
  EXPECT_EQ(model.data(model.index(599, 1), Qt::DisplayRole).toString(), "only hidden rows");
}

// Every shown row is numbered by its place, whatever its cells hold and however the count
// moves; a row past the shown ones has no number.
TEST_F(EntryTableModelTest, NumbersEveryShownRowByItsPlace) {
  auto number = [&](int section) { return model.headerData(section, Qt::Vertical, Qt::DisplayRole); };
  // The text "7" in list row 2 must not be taken for its number, which stays 2.
  entries.setCell(FILE_NAME, 2, "7");
  entries.setCell(FILE_NAME, 5, "second");
  entries.setRowCount(100001);
  settle();
  EXPECT_EQ(number(0).toString(), "1");
  EXPECT_EQ(number(1).toString(), "2");
  EXPECT_EQ(number(99999).toString(), "100000");
  EXPECT_FALSE(number(100000).isValid());
  EXPECT_FALSE(number(-1).isValid());
  EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::ToolTipRole).isValid());

  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  entries.setRowCount(4);
  settle();
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(number(2).toString(), "3");
  EXPECT_FALSE(number(3).isValid());
  entries.setRowCount(7);
  settle();
  EXPECT_EQ(number(5).toString(), "6");
  EXPECT_EQ(model.data(model.index(4, 1), Qt::DisplayRole).toString(), "second");
}

TEST_F(EntryTableModelTest, AnEditedCellIsWrittenIntoTheList) {
  EXPECT_TRUE(model.setData(model.index(0, 3), QString("新しい名前.txt"), Qt::EditRole));
  EXPECT_EQ(entries.cell(FILE_NAME_AFTER, 1), "新しい名前.txt");
  EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

// Bytes that are not UTF-8, line breaks, tabs and byte 26 show as U+EF00 + the byte.
TEST_F(EntryTableModelTest, CellsShowTheTextOfTheirBytesAndKeepThemUnlessEdited) {
  entries.setCell(FILE_NAME, 1, "\xff\xfe.txt");
  entries.setCell(FILE_NAME_AFTER, 1, "caf\xe9\n\x1a\t\r日本");
  settle();
  const QModelIndex cell = model.index(0, 1);
  const QModelIndex after = model.index(0, 3);
  EXPECT_EQ(model.data(cell, Qt::DisplayRole).toString(), QString::fromUtf16(u"\uEFFF\uEFFE.txt"));
  EXPECT_EQ(model.data(after, Qt::EditRole).toString(), QString::fromUtf16(u"caf\uEFE9\uEF0A\uEF1A\uEF09\uEF0D日本"));
  // A cell editor that closes without a change hands the shown text back.
  EXPECT_TRUE(model.setData(cell, model.data(cell, Qt::EditRole), Qt::EditRole));
  EXPECT_EQ(entries.cell(FILE_NAME, 1), "\xff\xfe.txt");
  // An edit keeps the bytes of the characters it did not touch.
  EXPECT_TRUE(model.setData(after, QString::fromUtf16(u"X\uEFE9\uEF0A\uEF1A\uEF09\uEF0D日本\uFFFD"), Qt::EditRole));
  // U+EFE9 turns back into the single byte 0xE9, while the newly typed U+FFFD is stored as its own
  // UTF-8 bytes EF BF BD.
  EXPECT_EQ(entries.cell(FILE_NAME_AFTER, 1), "X\xe9\n\x1a\t\r日本\xef\xbf\xbd");
  EXPECT_TRUE(model.setData(cell, QString("b.txt"), Qt::EditRole));
  EXPECT_EQ(entries.cell(FILE_NAME, 1), "b.txt");
}

}  // namespace
}  // namespace tavisto
