// A name edited in the grid keeps, byte for byte, everything its editor did not touch: bytes
// that are not UTF-8 and line breaks included.
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "app/testing/window_fixture.h"

namespace tavisto {
namespace {

class GridNamesTest : public ::testing::Test, public WindowFixture {};

TEST_F(GridNamesTest, OneLetterTypedIntoANameThatIsNotUtf8KeepsItsOtherBytes) {
  const std::string editor = writeEditor("editor.sh", "exit 0");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\nConfilmNameEdit=1\n");
  const std::string name = "caf\xe9\nline.txt";
  folder.write(name, "content");
  session->runCommandLineCycle({folder / name});
  settle();

  // The user clicks the after-name cell (which may open its editor: Escape closes it), then
  // edits it with F2, End, a letter and Enter.
  QTableView* grid = window->grid();
  QAbstractItemModel* model = grid->model();
  const QModelIndex cell = model->index(0, 3);
  ASSERT_EQ(model->data(cell, Qt::DisplayRole).toString(), QString::fromUtf16(u"caf\uEFE9\uEF0Aline.txt"));
  ASSERT_TRUE(clickCell(0, 3));
  if (focusedCellEditor() != nullptr) press(Qt::Key_Escape);
  settle();
  ASSERT_EQ(grid->currentIndex(), cell);
  ASSERT_EQ(QApplication::focusWidget(), grid) << "the focus is on " << focusName();
  press(Qt::Key_F2);
  QLineEdit* lineEdit = focusedCellEditor();
  ASSERT_NE(lineEdit, nullptr) << "F2 opened no cell editor";
  EXPECT_EQ(lineEdit->text(), QString::fromUtf16(u"caf\uEFE9\uEF0Aline.txt"));
  press(Qt::Key_End);
  QTest::keyClick(lineEdit, 'z');
  press(Qt::Key_Return);
  settle();
  EXPECT_EQ(focusedCellEditor(), nullptr);

  ASSERT_EQ(QApplication::focusWidget(), grid) << "the focus is on " << focusName();
  press(Qt::Key_F5);
  EXPECT_EQ(folder.read("caf\xe9\nline.txtz"), "content");
  EXPECT_FALSE(folder.exists(name));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace tavisto
