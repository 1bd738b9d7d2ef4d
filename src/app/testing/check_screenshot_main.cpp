// Takes a picture of the main window showing the check before a rename run (rows that will
// fail tinted, the summary at the right of the status bar, a reason as a tooltip), over real
// files in a temporary folder, under the X server that ./test starts:
//   check_screenshot OUT.png [RENEWED.png]
// RENEWED.png is written as well only when TAVISTO_RENEW_SCREENSHOT is 1. Exits with 77 (a
// skip for CTest) when no X server is given, with 1 when the picture cannot be taken.
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <cstdio>
#include <cstdlib>

#include "app/entry_table_model.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/session_wiring.h"
#include "app/testing/save_picture.h"
#include "core/entry_list.h"
#include "testing/temp_folder.h"

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: check_screenshot OUT.png [RENEWED.png]\n");
    return 2;
  }
  if (!tavisto::useTestDisplay("check_screenshot")) return 77;
  int qtArgc = 1;
  QApplication application(qtArgc, argv);

  tavisto::TempFolder folder;
  folder.write("tavisto.ini",
               "[BasicSetting]\nEditorPath_Item0=\"gedit --standalone\"\n"
               "[Form]\nMain_Width=860\nMain_Height=330\nSPL_Main_Horizontal=200\nSTG_ColWidths_DIR_PATH=190\n"
               "STG_ColWidths_FILE_NAME=150\nSTG_ColWidths_DIR_PATH_AFTER=110\nSTG_ColWidths_FILE_NAME_AFTER=190\n");
  folder.makeFolder("写真");
  const char* names[][2] = {
      {"IMG_0001.jpg", "京都 001.jpg"}, {"IMG_0002.jpg", "京都 002.jpg"}, {"IMG_0003.jpg", "京都 002.jpg"},
      {"a.txt", "b.txt"},               {"b.txt", "a.txt"},               {"メモ.txt", "旅行メモ.txt"},
      {"draft.odt", "報告書.odt"},
  };
  for (const auto& name : names) folder.write(std::string("写真/") + name[0], "x");
  folder.write("写真/旅行メモ.txt", "x");
  tavisto::Session session(folder.path());
  tavisto::MainWindow window({folder / "tavisto.ini", {"gedit --standalone"}, folder.path()}, session.model());
  tavisto::connectSession(session, window);
  tavisto::EntryList& entries = session.entries();
  entries.setRowCount(static_cast<int>(std::size(names)) + 1);
  for (int row = 1; row <= static_cast<int>(std::size(names)); ++row) {
    entries.setCell(tavisto::DIR_PATH, row, folder / "写真/");
    entries.setCell(tavisto::FILE_NAME, row, names[row - 1][0]);
    entries.setCell(tavisto::FILE_NAME_AFTER, row, names[row - 1][1]);
  }
  window.setStatusText("エディタからデータを受け取りました");
  QDeadlineTimer deadline(10000);
  while ((window.checkSummary()->text().isEmpty() || window.checkSummary()->text().contains("確認中")) &&
         !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  if (window.checkSummary()->text().isEmpty()) {
    std::fprintf(stderr, "check_screenshot: the check did not finish\n");
    return 1;
  }
  window.grid()->clearSelection();
  window.grid()->setCurrentIndex({});
  for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
  QPixmap picture = window.grab();
  // The tooltip of row 4's new name, drawn where the pointer would show it.
  {
    QTableView* grid = window.grid();
    const QModelIndex cell = grid->model()->index(3, 3);
    const QString tip = cell.data(Qt::ToolTipRole).toString();
    const QPoint at = grid->viewport()->mapTo(&window, grid->visualRect(cell).bottomLeft() + QPoint(-60, 8));
    QPainter painter(&picture);
    const QRect box = painter.fontMetrics().boundingRect(tip).adjusted(-6, -4, 6, 4).translated(at - QPoint(0, -12));
    painter.fillRect(box, QColor(255, 255, 225));
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(box, Qt::AlignCenter, tip);
  }
  return tavisto::savePicture(picture, argc, argv, "check_screenshot");
}
