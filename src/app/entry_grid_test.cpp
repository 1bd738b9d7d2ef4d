#include "app/entry_grid.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/testing/window_fixture.h"

namespace tavisto {
namespace {

class EntryGridTest : public ::testing::Test, public WindowFixture {
 protected:
  /// Lists old.txt, puts the current cell on its new name, opens the cell editor with F2
  /// and types a new name without Enter: the editor is still open.
  QLineEdit* typeNewNameWithoutEnter(const char* typed) {
    const std::string editor = writeEditor("editor.sh", "exit 0");
    start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\nConfilmNameEdit=1\n");
    folder.write("old.txt", "content");
    session->runCommandLineCycle({folder / "old.txt"});
    settle();
    QTableView* grid = window->grid();
    grid->setFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 3)).center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    auto* cellEditor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (cellEditor == nullptr) return nullptr;
    QTest::keyClick(cellEditor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cellEditor, typed);
    return cellEditor;
  }

  QString cell(int row, int column) const {
    return window->grid()->model()->index(row, column).data(Qt::DisplayRole).toString();
  }
};

TEST_F(EntryGridTest, TextTypedIntoAnOpenCellCountsForTheCommandThatFollows) {
  struct Case {
    const char* name;
    std::function<void(QWidget* focus)> command;
    bool renamed;
  };
  const Case cases[] = {
      {"F5", [](QWidget* focus) { QTest::keyClick(focus, Qt::Key_F5); }, true},
      {"F10", [](QWidget* focus) { QTest::keyClick(focus, Qt::Key_F10); }, false},
      {"the menu's 変更開始", [this](QWidget* focus) { chooseFromMenu(focus, Qt::Key_R, Qt::Key_E); }, true},
      {"closing the window from the menu", [this](QWidget* focus) { chooseFromMenu(focus, Qt::Key_F, Qt::Key_X); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLineEdit* cellEditor = typeNewNameWithoutEnter("typed.txt");
    ASSERT_NE(cellEditor, nullptr) << "F2 opened no cell editor";
    ASSERT_EQ(cell(0, 3), "old.txt") << "the typed text reached the cell before the command";
    c.command(cellEditor);
    EXPECT_EQ(cell(0, 3), "typed.txt");
    EXPECT_EQ(folder.exists("typed.txt"), c.renamed);
    EXPECT_NE(folder.exists("old.txt"), c.renamed);
    if (c.renamed) {
      EXPECT_EQ(folder.read("typed.txt"), "content");
      EXPECT_EQ(cell(0, 4), "  ○");
      std::filesystem::remove(folder / "typed.txt");
    }
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(EntryGridTest, TheCurrentCellHasItsEditorAgainAfterACommandShowingTheCellsNewText) {
  QLineEdit* cellEditor = typeNewNameWithoutEnter("typed.txt");
  ASSERT_NE(cellEditor, nullptr);
  QTest::keyClick(cellEditor, Qt::Key_F5);
  ASSERT_TRUE(folder.exists("typed.txt"));
  ASSERT_TRUE(settleUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }));
  auto* reopened = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  EXPECT_EQ(reopened->text(), "typed.txt");
  QTest::keyClick(reopened, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(reopened, "again.txt");
  QTest::keyClick(reopened, Qt::Key_Return);
  settle();  // Enter commits from the event loop
  EXPECT_EQ(cell(0, 3), "again.txt");
}

// The user presses F10 in the middle of a new name and types on: the check that the option
// starts anew does not take back the letters typed while it runs.
TEST_F(EntryGridTest, TheCheckDoesNotTakeBackLettersTypedWhileItRuns) {
  const std::string editor = writeEditor("editor.sh", "exit 0");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\n");
  folder.write("old.txt", "content");
  session->runCommandLineCycle({folder / "old.txt"});
  auto checking = [this] { return window->checkSummary()->text().contains("確認中"); };
  ASSERT_TRUE(settleUntil([&] { return !window->checkSummary()->text().isEmpty() && !checking(); }));
  ASSERT_TRUE(clickCell(0, 3));
  ASSERT_TRUE(settleUntil([this] { return focusedCellEditor() != nullptr; })) << "the focus is on " << focusName();
  press(Qt::CTRL | Qt::Key_A);
  QTest::keyClicks(QApplication::focusWidget(), "typed");
  press(Qt::Key_F10);  // writes the name so far to the cell; its editor opens again

  bool typed = false;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, window.get(), [&] {
    if (typed || focusedCellEditor() == nullptr || !checking()) return;
    press(Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), ".txt");
    typed = true;
  });
  user.start(0);
  ASSERT_TRUE(settleUntil([&] { return typed && !checking(); })) << "no keys while the check ran";
  user.stop();
  ASSERT_NE(focusedCellEditor(), nullptr) << "the focus is on " << focusName();
  EXPECT_EQ(focusedCellEditor()->text(), "typed.txt");
  press(Qt::Key_Return);
  settle();
  EXPECT_EQ(cell(0, 3), "typed.txt");
}

// The user types in a cell, goes into a menu with Alt and its letter, which takes the keys,
// and out of it again: the keys go on to the cell, whether an item was chosen (which writes the
// cell first) or the menu was left with Escape.
TEST_F(EntryGridTest, AfterAMenuTheKeysGoOnToTheCell) {
  struct Case {
    const char* name;
    std::function<void()> useMenu;
  };
  const Case cases[] = {
      // 実行(&R), then 次の問題行へ(&N), which leaves the list as it is.
      {"an item chosen", [this] { chooseFromMenu(QApplication::focusWidget(), Qt::Key_R, Qt::Key_N); }},
      {"the menu left with Escape",
       [this] {
         ASSERT_NO_FATAL_FAILURE(openMenu(QApplication::focusWidget(), Qt::Key_R));
         QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);  // closes the menu
         press(Qt::Key_Escape);                                               // leaves the menu bar
         menuClosed();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(typeNewNameWithoutEnter("typed"), nullptr) << "F2 opened no cell editor";
    c.useMenu();
    ASSERT_TRUE(settleUntil([this] { return focusedCellEditor() != nullptr; })) << "the focus is on " << focusName();
    press(Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), ".txt");
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(cell(0, 3), "typed.txt");
    EXPECT_TRUE(errors.empty());
  }
}

}  // namespace
}  // namespace tavisto
