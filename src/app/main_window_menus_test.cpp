// The window's own menus and dialogs as a user meets them: adding files and folders, the
// about box, the browse dialog, the icon, the columns at the start.
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/status_line.h"
#include "app/testing/window_fixture.h"

namespace tavisto {
namespace {

// Each test drives a real window with keys and mouse clicks and then reads the outcome from the
// session, the window or values noted along the way. A modal dialog holds up the call that opens
// it, so a test first hands its answer to whenModalShows and only then presses or clicks what
// opens the dialog. The handler runs while the dialog is open and may leave what it saw in locals
// of the test, which are compared after the dialog has gone. start() must come before anything
// that uses the window or the session.
class MainWindowMenusTest : public ::testing::Test, public WindowFixture {
 protected:
  /// Types text into the focused file name field of a file dialog and presses Enter.
  static void typeIntoFileDialog(QWidget* modal, const QString& text) {
    // The field is found by the object name Qt's own widget dialog gives it; a native dialog would
    // have no such child. A failed ASSERT leaves only this helper, and the handler that called it
    // goes on.
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // The keys are sent straight to the field and would arrive without focus too, so this check is
    // what shows that a user can type at once.
    ASSERT_TRUE(name->hasFocus());
    QTest::keyClicks(name, text);
    QTest::keyClick(name, Qt::Key_Return);
  }

  QString cell(int row, int column) const {
    return window->grid()->model()->index(row, column).data(Qt::DisplayRole).toString();
  }
};

TEST_F(MainWindowMenusTest, FilesAndFoldersChosenInTheDialogAreHandledAsADrop) {
  struct Case {
    const char* name;
    QKeyCombination keys;
    std::function<QString(const TempFolder&)> typed;
    std::vector<std::string> listed;  // the file names of the rows
  };
  const Case cases[] = {
      {"Ctrl+O, two files", Qt::CTRL | Qt::Key_O,
       [](const TempFolder& f) {
         // Each path stands in its own quotes, which is how the dialog tells several names apart;
         // the space in "b c.txt" then stays part of the name.
         return QString::fromStdString("\"" + (f / "files/a.txt") + "\" \"" + (f / "files/b c.txt") + "\"");
       },
       {"a.txt", "b c.txt"}},
      {"Ctrl+Shift+O, a folder", Qt::CTRL | Qt::SHIFT | Qt::Key_O,
       [](const TempFolder& f) { return QString::fromStdString(f / "files"); }, {"files"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This editor ends at once and leaves the edit file as it was, so the cycle runs through to
    // the read-back without a user.
    const std::string editor = writeEditor("editor.sh", "exit 0");
    start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\n");
    folder.makeFolder("files");
    folder.write("files/a.txt", "");
    folder.write("files/b c.txt", "");
    whenModalShows([&](QWidget* modal) { typeIntoFileDialog(modal, c.typed(folder)); });
    ASSERT_TRUE(clickCell(0, 1));
    press(c.keys);
    ASSERT_TRUE(settleUntil([&] { return window->statusText() == "エディタからデータを受け取りました"; }))
        << window->statusText().toStdString();
    // The files' rows start at 1, after row 0, so two chosen files make a row count of 3.
    ASSERT_EQ(session->entries().rowCount(), static_cast<int>(c.listed.size()) + 1);
    for (std::size_t i = 0; i < c.listed.size(); ++i) {
      EXPECT_EQ(session->entries().cell(FILE_NAME, static_cast<int>(i) + 1), c.listed[i]);
      // The two files lie in files/, while the chosen folder is itself the row and lies in the
      // test folder. The number of rows tells the cases apart, so a folder case must list exactly
      // one.
      EXPECT_EQ(session->entries().cell(DIR_PATH, static_cast<int>(i) + 1), folder / (c.listed.size() > 1 ? "files/" : ""));
    }
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(MainWindowMenusTest, CancellingTheAddDialogChangesNothing) {
  start();
  whenModalShows([](QWidget*) { press(Qt::Key_Escape); });
  ASSERT_TRUE(clickCell(0, 1));
  press(Qt::CTRL | Qt::Key_O);
  ASSERT_TRUE(settleUntil([] { return QApplication::activeModalWidget() == nullptr; }));
  // These are row 0 and the one empty row a new window shows. Together with the missing edit file
  // and the unchanged start text they show that no cycle began.
  EXPECT_EQ(session->entries().rowCount(), 2);
  EXPECT_FALSE(folder.exists("~tmp.txt"));
  EXPECT_TRUE(window->statusText().startsWith("ファイルをドロップ")) << window->statusText().toStdString();
}

TEST_F(MainWindowMenusTest, TheAboutBoxTellsVersionFoldersAndCopyright) {
  start();
  QMenu* help = window->findChild<QMenu*>("Help1");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->title(), "ヘルプ(&H)");
  QAction* about = window->action("About");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->text(), "Tavistoについて");
  EXPECT_TRUE(about->shortcut().isEmpty());

  QString shown;
  whenModalShows([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    shown = box->windowTitle() + "\n" + box->text();
    // Return goes to whatever has the focus in the box, as a user's key would, and closes it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  // The user clicks ヘルプ in the menu bar, then the item.
  QMenuBar* bar = window->menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help->menuAction()).center());
  // The item's place can be clicked only once the menu is on the screen.
  ASSERT_TRUE(settleUntil([&] { return help->isVisible(); }));
  QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(about).center());
  ASSERT_TRUE(settleUntil([&] { return !shown.isEmpty(); }));
  for (const std::string& part : {std::string("Tavistoについて"), std::string("Ver ") + TAVISTO_FILE_VERSION,
                                  std::string(TAVISTO_LEGAL_COPYRIGHT), "プログラムフォルダ: " + folder.path(),
                                  "設定ファイル: " + (folder / "tavisto.ini")}) {
    EXPECT_TRUE(shown.contains(QString::fromStdString(part))) << part << " not in\n" << shown.toStdString();
  }
}

// The browse dialog, opened by the user's click: the first filter lists the folders and the
// programs, the second everything.
TEST_F(MainWindowMenusTest, TheBrowseDialogListsFoldersAndProgramsFirst) {
  start();
  folder.makeFolder("tools");
  folder.makeFolder("tools/sub");
  folder.write("tools/notes.txt", "");
  writeEditor("tools/prog", "exit 0");
  QStringList programsShown;
  QStringList allShown;
  whenModalShows([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    auto listed = [list] {
      QStringList names;
      // The model reaches beyond the folder shown, so only the rows below the list's root index
      // count.
      for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
        names << list->model()->index(row, 0, list->rootIndex()).data().toString();
      }
      // Sorted, the names can be compared whatever order the dialog shows them in.
      names.sort();
      return names;
    };
    // The dialog's model reads folders in the background, so events must run until the rows have
    // arrived. After five seconds the names listed so far are returned, and the comparison at the
    // end shows what was wrong.
    auto waitFor = [&](int count) {
      QDeadlineTimer deadline(5000);
      while (listed().size() != count && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      return listed();
    };
    // Enter on a folder's path moves the dialog into that folder and leaves it open. It holds sub,
    // prog and notes.txt: two entries pass the first filter, three the second.
    typeIntoFileDialog(modal, QString::fromStdString(folder / "tools"));
    programsShown = waitFor(2);
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentText(), "アプリケーション (*)");
    // The user tabs to the file type box and takes the next type.
    for (int tabs = 0; tabs < 20 && QApplication::focusWidget() != types; ++tabs) press(Qt::Key_Tab);
    // The tabbing gives up after 20 steps, so a box that Tab cannot reach fails here and does not
    // hang the test.
    ASSERT_EQ(QApplication::focusWidget(), types) << "Tab never reached the file type box; the focus is on " << focusName();
    press(Qt::Key_Down);
    EXPECT_EQ(types->currentText(), "全てのファイル (*)");
    allShown = waitFor(3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  auto* browse = window->findChild<QPushButton*>("cmdBrowse");
  ASSERT_NE(browse, nullptr);
  // The click returns only when the handler's Escape has closed the dialog, so both lists are
  // filled by then.
  QTest::mouseClick(browse, Qt::LeftButton);
  EXPECT_EQ(programsShown, (QStringList{"prog", "sub"}));
  EXPECT_EQ(allShown, (QStringList{"notes.txt", "prog", "sub"}));
}

TEST_F(MainWindowMenusTest, TheWindowHasItsIcon) {
  start();
  const QIcon icon = window->windowIcon();
  ASSERT_FALSE(icon.isNull()) << "the icon did not load";
  const QImage picture = icon.pixmap(32, 32).toImage();
  ASSERT_FALSE(picture.isNull());
  int drawn = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) drawn += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
  }
  // At least a quarter of the 32 by 32 pixels, more than 256 of 1024, must not be fully
  // transparent; an icon that loads but draws nothing fails here.
  EXPECT_GT(drawn, 32 * 32 / 4);
}

// At the first start every title fits its column; widths the user set are kept as they are.
TEST_F(MainWindowMenusTest, ColumnsFitTheirTitlesUnlessTheUserSetTheirWidths) {
  start();
  settle();
  QHeaderView* header = window->grid()->horizontalHeader();
  for (int column = 0; column < 5; ++column) {
    const QString title = window->grid()->model()->headerData(column, Qt::Horizontal).toString();
    // Whether the whole title fits the room the header gives its label in the section.
    QStyleOptionHeader option;
    option.initFrom(header);
    option.rect = QRect(0, 0, header->sectionSize(column), header->height());
    option.section = column;
    option.text = title;
    const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
    // elidedText gives the title back unchanged only if it fits the label's width, which is less
    // than the section's by the style's margins.
    EXPECT_EQ(header->fontMetrics().elidedText(title, Qt::ElideRight, label.width(), Qt::TextShowMnemonic), title)
        << title.toStdString() << " is cut";
    EXPECT_GE(header->sectionSize(column), 100) << title.toStdString();
  }
  ASSERT_TRUE(clickCell(0, 1));
  chooseFromMenu(QApplication::focusWidget(), Qt::Key_F, Qt::Key_X);
  ASSERT_TRUE(window->isClosed());

  // Width 60 lies below the 100 that the fitted columns reach above, so it shows that fitting does
  // not widen a column the user made narrow.
  start("[Form]\nSTG_ColWidths_DIR_PATH_AFTER=60\nSTG_ColWidths_FILE_NAME=100\n");
  EXPECT_EQ(window->grid()->columnWidth(2), 60);
  EXPECT_EQ(window->grid()->columnWidth(1), 100);
}

// The start text, the longest the status line shows at the default size, is shown whole.
TEST_F(MainWindowMenusTest, TheStartTextIsNotCutAtTheDefaultSize) {
  start();
  settle();
  StatusLine* status = window->statusLine();
  // This is the room the text takes when wrapped at the line's width; a height above the contents'
  // means that the last lines are cut.
  const QRect needed = status->fontMetrics().boundingRect(status->contentsRect(), Qt::TextWordWrap, status->text());
  EXPECT_LE(needed.width(), status->contentsRect().width());
  EXPECT_LE(needed.height(), status->contentsRect().height()) << status->text().toStdString();
  EXPECT_TRUE(status->isVisible());
  // Every widget around the status line shows it whole: nothing clips it.
  for (QWidget* inner = status; inner != window.get(); inner = inner->parentWidget()) {
    // A widget's geometry is in its parent's coordinates, so it is compared with the parent's own
    // rect, level by level up to the window.
    const QRect within = inner->parentWidget()->rect();
    EXPECT_TRUE(within.contains(inner->geometry())) << inner->metaObject()->className() << " cut by its parent";
  }
}

}  // namespace
}  // namespace tavisto
