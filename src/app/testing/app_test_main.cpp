// Window tests need one QApplication for the whole run; they run on Qt's offscreen platform.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "app/modal_boxes.h"
#include "app/qt_translation.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The texts are checked as they are written, whatever the locale the tests run in.
  tavisto::installTranslations(application, QLocale::c());
  // The tests answer every box with keys, as a user would, so the boxes show here too.
  tavisto::showModalBoxesOnEveryPlatform(true);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
