#include "app/window_settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

#include "core/entry_list.h"
#include "settings/settings.h"

namespace tavisto {
namespace {

/// A window laid out as the main window is: a splitter whose first part is a grid.
struct LaidOutWindow {
  LaidOutWindow() {
    splitter = new QSplitter(Qt::Vertical, &window);
    grid = new QTableView(splitter);
    grid->setModel(&model);
    splitter->addWidget(grid);
    splitter->addWidget(new QWidget(splitter));
    window.setCentralWidget(splitter);
  }

  /// Handles events until the condition holds or five seconds have passed.
  template <typename Condition>
  static bool settleUntil(Condition condition) {
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
  }

  QStandardItemModel model{1, kColumnCount - 1};
  QMainWindow window;
  QSplitter* splitter = nullptr;
  QTableView* grid = nullptr;
};

// What apply() is given comes back from collect(), and collecting leaves the window in the
// state it is in: a maximised window stays so, and gives its normal bounds.
TEST(WindowSettingsTest, TheStoredLayoutComesBackAndCollectingChangesNothing) {
  struct Case {
    const char* name;
    int state;
  };
  const Case cases[] = {{"normal", 0}, {"maximised", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaidOutWindow laidOut;
    WindowSettings layout(laidOut.window, *laidOut.splitter, *laidOut.grid);
    Settings stored;
    stored.windowState = c.state;
    stored.left = 40;
    stored.top = 30;
    stored.width = 700;
    stored.height = 500;
    stored.columnWidths = {44, 150, 120, 90, 80, 70};
    stored.columnWidthStored.fill(true);
    stored.splitterTop = 300;
    layout.apply(stored);
    laidOut.window.show();
    layout.shown();
    ASSERT_TRUE(LaidOutWindow::settleUntil([&] { return laidOut.window.isMaximized() == (c.state == 1); }));

    Settings collected;
    layout.collect(collected);
    EXPECT_EQ(laidOut.window.isMaximized(), c.state == 1) << "collecting changed the window's state";
    EXPECT_EQ(collected.windowState, c.state);
    EXPECT_EQ(QRect(collected.left, collected.top, collected.width, collected.height), QRect(40, 30, 700, 500));
    EXPECT_EQ(collected.columnWidths, stored.columnWidths);
    if (c.state == 0) {
      EXPECT_EQ(collected.splitterTop, 300);
    }
  }
}

}  // namespace
}  // namespace tavisto
