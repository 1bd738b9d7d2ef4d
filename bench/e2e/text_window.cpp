// A second yardstick for the program's start-up: the empty Qt main window of empty_window.cpp
// with one line of Japanese text in the program's font, shown and left idle (quit_when_shown.cpp
// ends it). What it takes beyond the empty window is the least any window with text pays:
// the font configuration, the font database, the font and its first glyphs.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>

int main(int, char* argv[]) {
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QMainWindow window;
  window.resize(536, 409);
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(12);
  font.setHintingPreference(QFont::PreferFullHinting);
  window.setFont(font);
  window.setCentralWidget(new QLabel(QStringLiteral("ファイルをドロップしてください"), &window));
  window.show();
  return application.exec();
}
