// The yardstick for the program's start-up: an empty Qt main window, built and linked the
// same way, shown and left idle (quit_when_shown.cpp ends it).
#include <QApplication>
#include <QMainWindow>

int main(int, char* argv[]) {
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QMainWindow window;
  window.resize(536, 409);
  window.show();
  return application.exec();
}
