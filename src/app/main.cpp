#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Tavisto");
  window.resize(544, 399);
  window.show();
  return application.exec();
}
