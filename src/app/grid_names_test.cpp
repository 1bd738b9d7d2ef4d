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

class GridNamesTest : public ::testing::Test, public WindowFixture {
 protected:
  // The cell editor open in the grid, if any.
  QLineEdit* cellEditor() const {
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return editor != nullptr && window->grid()->isAncestorOf(editor) ? editor : nullptr;
  }
};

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
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  settle();
  if (QLineEdit* open = cellEditor()) QTest::keyClick(open, Qt::Key_Escape);
  settle();
  ASSERT_EQ(grid->currentIndex(), cell);
  QTest::keyClick(grid, Qt::Key_F2);
  QLineEdit* lineEdit = cellEditor();
  ASSERT_NE(lineEdit, nullptr) << "F2 opened no cell editor";
  EXPECT_EQ(lineEdit->text(), QString::fromUtf16(u"caf\uEFE9\uEF0Aline.txt"));
  QTest::keyClick(lineEdit, Qt::Key_End);
  QTest::keyClick(lineEdit, 'z');
  QTest::keyClick(lineEdit, Qt::Key_Return);
  settle();
  EXPECT_EQ(cellEditor(), nullptr);

  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_F5);
  EXPECT_EQ(folder.read("caf\xe9\nline.txtz"), "content");
  EXPECT_FALSE(folder.exists(name));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace tavisto
