// The rename run through the window over a few thousand files: the window paints the status
// line's counter and the rows' marks while the run goes, and what the user does meanwhile
// (F5 again, typing into a cell) neither starts a second run nor changes the list it walks.
#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/status_line.h"
#include "app/testing/event_watcher.h"
#include "app/testing/window_fixture.h"
#include "core/entry_list.h"

namespace tavisto {
namespace {

constexpr int kFiles = 3000;
constexpr const char* kDone = "  ○";

class RunProgressWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  // kFiles files in files/, listed through the editing cycle, whose editor gives each name
  // an "_x"; the grid has the focus.
  void loadFilesToRename() {
    const std::string editor = writeEditor("editor.sh", "sed -i 's/\\r$/_x\\r/' \"$1\"");
    start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\nInDirectory=1\n");
    folder.makeFolder("files");
    for (int i = 0; i < kFiles; ++i) folder.write("files/" + name(i), "");
    session->runCommandLineCycle({folder / "files"});
    ASSERT_EQ(session->entries().entryCount(), kFiles);
    ASSERT_TRUE(clickCell(0, 1));
  }

  static std::string name(int i) { return "f" + std::to_string(100000 + i); }
  bool running() const { return session->workspace().renameRunning; }
  int marksWritten() const {
    int marked = 0;
    for (int row = 1; row <= session->entries().entryCount(); ++row) marked += !session->entries().cell(EDIT_STATE, row).empty();
    return marked;
  }
  // The counter of a progress text; 0 for any other text.
  static int counterOf(const QString& text) {
    static const QRegularExpression progress(QStringLiteral("^ファイル名変更中\\.\\.\\. \\( (\\d+) \\)$"));
    const QRegularExpressionMatch match = progress.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
  }
};

// While the run goes, the status line is painted with its counter at a row along the way, and
// the grid is painted with some rows marked and others still to come; in the end every row is
// marked and renamed.
TEST_F(RunProgressWindowTest, TheCounterAndTheMarksArePaintedWhileTheRunGoes) {
  ASSERT_NO_FATAL_FAILURE(loadFilesToRename());
  std::vector<int> countersPainted;
  const EventWatcher statusPaints(window->statusLine(), QEvent::Paint, [&] {
    if (running()) countersPainted.push_back(counterOf(window->statusLine()->text()));
  });
  std::vector<int> marksAtGridPaints;
  const EventWatcher gridPaints(window->grid()->viewport(), QEvent::Paint, [&] {
    if (running()) marksAtGridPaints.push_back(marksWritten());
  });

  press(Qt::Key_F5);

  ASSERT_EQ(questions.size(), 1u);
  std::vector<int> between;
  std::copy_if(countersPainted.begin(), countersPainted.end(), std::back_inserter(between),
               [](int counter) { return counter > 1 && counter < kFiles; });
  // How many depends on the machine's speed; the screen test sees the counter advance.
  EXPECT_GE(between.size(), 1u) << "the status line was painted " << countersPainted.size()
                                << " times during the run, never with a counter along the way";
  EXPECT_TRUE(std::is_sorted(between.begin(), between.end()));
  EXPECT_TRUE(std::any_of(marksAtGridPaints.begin(), marksAtGridPaints.end(),
                          [](int marked) { return marked > 0 && marked < kFiles; }))
      << "the grid was painted " << marksAtGridPaints.size() << " times during the run, never part way";
  EXPECT_EQ(window->statusText(), QString("処理完了 総数=%1  成功=%1  変更無し=0").arg(kFiles));
  EXPECT_EQ(marksWritten(), kFiles);
  EXPECT_EQ(session->entries().cell(EDIT_STATE, kFiles), kDone);
  EXPECT_TRUE(folder.exists("files/" + name(kFiles - 1) + "_x"));
}

// The user presses F5 again while the run goes, then clicks a row the run has not reached and
// types a new name into it: the second F5 asks nothing and waits for nothing, and the row keeps
// the name the run gives its file. Once the run is over, the cell can be edited again.
TEST_F(RunProgressWindowTest, F5AndTypingDuringTheRunNeitherStartASecondRunNorChangeItsList) {
  ASSERT_NO_FATAL_FAILURE(loadFilesToRename());
  int renameRequests = 0;
  QObject::connect(window.get(), &MainWindow::renameRequested, [&] { ++renameRequests; });
  QAbstractItemModel* model = window->grid()->model();
  const QModelIndex lastName = model->index(kFiles - 1, 3);
  const QString planned = QString::fromStdString(name(kFiles - 1) + "_x");
  ASSERT_EQ(lastName.data().toString(), planned);

  bool acted = false;
  int markedWhenActed = 0;
  bool editorOpened = false;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, window.get(), [&] {
    if (acted || !running()) return;
    acted = true;
    markedWhenActed = marksWritten();
    press(Qt::Key_F5);
    EXPECT_TRUE(clickCell(kFiles - 1, 3));
    press(Qt::Key_F2);
    settle();
    editorOpened = focusedCellEditor() != nullptr;
    press(Qt::Key_T);
    press(Qt::Key_Return);
    settle();
  });
  user.start(0);
  press(Qt::Key_F5);
  user.stop();

  ASSERT_TRUE(acted) << "the window handled no events while the run went";
  EXPECT_LT(markedWhenActed, kFiles) << "the user acted after the last row";
  EXPECT_FALSE(editorOpened) << "F2 opened a cell editor during the run";
  EXPECT_EQ(renameRequests, 2);
  EXPECT_EQ(session->commandsWaiting(), 0) << "the second F5 waits to run after the first";
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(lastName.data().toString().toStdString(), planned.toStdString());
  EXPECT_TRUE(folder.exists("files/" + name(kFiles - 1) + "_x"));
  EXPECT_EQ(marksWritten(), kFiles);
  EXPECT_EQ(session->entries().cell(EDIT_STATE, kFiles), kDone);
  EXPECT_TRUE(errors.empty());

  ASSERT_TRUE(typeIntoCell(kFiles - 1, 3, "typed after the run"));
  EXPECT_EQ(lastName.data().toString().toStdString(), "typed after the run");
}

}  // namespace
}  // namespace tavisto
