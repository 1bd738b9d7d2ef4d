// Takes a picture of the main window with a few entries loaded, under the X server that
// ./test starts (TAVISTO_TEST_DISPLAY), and saves it as a PNG:
//   window_screenshot OUT.png [RENEWED.png]
// RENEWED.png (the README's picture) is written as well only when the environment variable
// TAVISTO_RENEW_SCREENSHOT is 1. Exits with 77 (a skip for CTest) when no X server is given,
// with 1 when a picture cannot be saved.
#include <QApplication>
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

namespace {
constexpr int kSkipped = 77;  // CTest's SKIP_RETURN_CODE for this test
}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: window_screenshot OUT.png [RENEWED.png]\n");
    return 2;
  }
  if (!tavisto::useTestDisplay("window_screenshot")) return kSkipped;
  int qtArgc = 1;
  QApplication application(qtArgc, argv);

  tavisto::TempFolder folder;
  // The window as a new user first sees it: default size and column widths.
  folder.write("tavisto.ini",
               "[BasicSetting]\nEditorPath_Item0=\"gedit --standalone\"\nEditorPath_Item1=\"kate --block\"\n");
  tavisto::Session session(folder.path());
  tavisto::MainWindow window({folder / "tavisto.ini", {"gedit --standalone"}, folder.path()}, session.model());
  tavisto::connectSession(session, window);
  tavisto::EntryList& entries = session.entries();
  const char* rows[][4] = {
      {"/srv/写真/", "IMG_0001.jpg", "京都 001.jpg", "  ○"},
      {"/srv/写真/", "IMG_0002.jpg", "京都 002.jpg", "  ○"},
      {"/srv/写真/", "IMG_0003.jpg", "IMG_0003.jpg", "  △変更無し"},
      {"/srv/写真/", "メモ.txt", "旅行メモ.txt", "×変更失敗"},
      {"/srv/写真/", "draft.odt", "報告書.odt", "  ○"},
  };
  entries.setRowCount(6);
  for (int row = 1; row <= 5; ++row) {
    entries.setCell(tavisto::DIR_PATH, row, rows[row - 1][0]);
    entries.setCell(tavisto::FILE_NAME, row, rows[row - 1][1]);
    entries.setCell(tavisto::FILE_NAME_AFTER, row, rows[row - 1][2]);
    entries.setCell(tavisto::EDIT_STATE, row, rows[row - 1][3]);
  }
  // As after a rename run: the marks come last, on their own, and clear the check.
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
  for (int row = 1; row <= 5; ++row) {
    entries.setCell(tavisto::EDIT_STATE, row, "");
    entries.setCell(tavisto::EDIT_STATE, row, rows[row - 1][3]);
  }
  window.setStatusText("処理完了 総数=5  変換エラー=1  成功=3  変更無し=1");
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
  window.grid()->clearSelection();
  window.grid()->setCurrentIndex({});
  QApplication::processEvents();
  const QPixmap picture = window.grab();
  return tavisto::savePicture(picture, argc, argv, "window_screenshot");
}
