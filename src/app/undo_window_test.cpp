// The undo of a rename run through the window, as a user meets it: the run, F8, then F5, with
// the order-safe option ticked or unticked at the undo.
#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "app/testing/window_fixture.h"

namespace tavisto {
namespace {

class UndoWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  QString summary() const { return window->checkSummary()->text(); }

  // Every file under files/ by its path there, with its content.
  std::map<std::string, std::string> filesOnDisk() const {
    std::map<std::string, std::string> found;
    const std::filesystem::path root = folder / "files";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string path = std::filesystem::relative(entry.path(), root).string();
      found[path] = entry.is_directory() ? "<folder>" : folder.read("files/" + path);
    }
    return found;
  }

  // Every cell of the grid that holds one of the rename run's temporary names.
  std::vector<std::string> temporaryNamesInGrid() const {
    std::vector<std::string> found;
    const QAbstractItemModel* model = window->grid()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      for (int column = 0; column < model->columnCount(); ++column) {
        const QString text = model->index(row, column).data(Qt::DisplayRole).toString();
        if (text.contains(".~tavisto-")) found.push_back(text.toStdString());
      }
    }
    return found;
  }

  // Ticks or unticks the order-safe item as the user does: Alt+O opens the Settings menu, the
  // arrow keys walk to the item, Enter toggles it.
  void toggleOrderSafe() {
    ASSERT_TRUE(clickCell(0, 1));
    ASSERT_NO_FATAL_FAILURE(openMenu(QApplication::focusWidget(), Qt::Key_O));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (int step = 0; step < 20; ++step) {
      if (menu->activeAction() != nullptr && menu->activeAction()->objectName() == "OrderSafeRename") break;
      QTest::keyClick(menu, Qt::Key_Down);
    }
    ASSERT_NE(menu->activeAction(), nullptr);
    ASSERT_EQ(menu->activeAction()->objectName(), "OrderSafeRename");
    QTest::keyClick(menu, Qt::Key_Return);
    menuClosed();
  }
};

struct UndoCase {
  const char* what;
  std::vector<std::string> files;   // under files/; a name ending in '/' is a folder
  std::vector<std::string> listed;  // the paths the cycle lists, under files/
  std::string edit;                 // the editor's sed program over the edit file
  bool undoNeedsTheOption;          // a swap or cycle: in row order, the undo's rows fail
};

// A run with the option ticked, then F8 and F5 with it still ticked and with it unticked: every
// file ends under its old name, and the grid after F8 shows only real names. Unticked, the swap
// or cycle the undo makes is refused, row by row with its reason, until the user ticks it.
TEST_F(UndoWindowTest, AnOrderSafeRunIsUndoneWithTheOptionOnAndOff) {
  const UndoCase cases[] = {
      {"a swap", {"a", "b"}, {"a", "b"}, "-e '1s/^a/b/' -e '2s/^b/a/'", true},
      {"a cycle of three", {"a", "b", "c"}, {"a", "b", "c"}, "-e '1s/^a/b/' -e '2s/^b/c/' -e '3s/^c/a/'", true},
      {"a chain in the wrong order", {"a", "b"}, {"a", "b"}, "-e '1s/^a/b/' -e '2s/^b/c/'", false},
      {"a file, then its own folder", {"d/", "d/f"}, {"d/f", "d"}, "-e '1s/^f/g/' -e '2s/^d/e/'", false},
  };
  for (const UndoCase& c : cases) {
    for (const bool optionAtUndo : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (optionAtUndo ? ", undone with the option on" : ", undone with it off"));
      if (folder.exists("files")) std::filesystem::remove_all(folder / "files");
      folder.makeFolder("files");
      for (const std::string& file : c.files) {
        if (file.ends_with('/')) {
          folder.makeFolder("files/" + file);
        } else {
          folder.write("files/" + file, file);
        }
      }
      const std::map<std::string, std::string> before = filesOnDisk();
      const std::string editor = writeEditor("editor.sh", "sed -i " + c.edit + " \"$1\"");
      start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\nConfilmNameEdit=1\nOrderSafeRename=1\n");
      std::vector<std::string> paths;
      for (const std::string& path : c.listed) paths.push_back(folder / ("files/" + path));
      session->runCommandLineCycle(paths);
      const QString planned = QString("変更予定=%1 問題=0 変更無し=0").arg(c.listed.size());
      ASSERT_TRUE(settleUntil([&] { return summary() == planned; })) << summary().toStdString();
      ASSERT_TRUE(clickCell(0, 1));
      press(Qt::Key_F5);
      ASSERT_NE(filesOnDisk(), before) << "the run moved nothing";

      if (!optionAtUndo) {
        ASSERT_NO_FATAL_FAILURE(toggleOrderSafe());
      }
      ASSERT_TRUE(clickCell(0, 1));
      press(Qt::Key_F8);
      EXPECT_EQ(temporaryNamesInGrid(), std::vector<std::string>{});
      if (!optionAtUndo && c.undoNeedsTheOption) {
        const QString refused = QString("変更予定=0 問題=%1 変更無し=0").arg(c.listed.size());
        ASSERT_TRUE(settleUntil([&] { return summary() == refused; })) << summary().toStdString();
        const QAbstractItemModel* model = window->grid()->model();
        EXPECT_EQ(model->index(0, 3).data(Qt::ToolTipRole).toString(), "入れ替え・循環になっています (行の順では変更できません)");
        ASSERT_TRUE(clickCell(0, 1));
        press(Qt::Key_F5);
        EXPECT_NE(filesOnDisk(), before) << "the refused rows moved";
        ASSERT_NO_FATAL_FAILURE(toggleOrderSafe());
      }
      const QString undo = QString("変更予定=%1 問題=0 変更無し=0").arg(c.listed.size());
      ASSERT_TRUE(settleUntil([&] { return summary() == undo; })) << summary().toStdString();
      ASSERT_TRUE(clickCell(0, 1));
      press(Qt::Key_F5);
      EXPECT_EQ(filesOnDisk(), before) << window->statusText().toStdString();
      EXPECT_EQ(errors, std::vector<std::string>{});
      errors.clear();
    }
  }
}

}  // namespace
}  // namespace tavisto
