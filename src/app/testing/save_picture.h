#pragma once

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tavisto {

/// Points Qt at the X server that ./test starts (TAVISTO_TEST_DISPLAY); false, with a message
/// saying the picture is skipped, when there is none.
inline bool useTestDisplay(const char* program) {
  const char* display = std::getenv("TAVISTO_TEST_DISPLAY");
  if (display == nullptr || display[0] == '\0') {
    std::fprintf(stderr, "%s: skipped, TAVISTO_TEST_DISPLAY is not set (./test starts an Xvfb)\n", program);
    return false;
  }
  setenv("DISPLAY", display, 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  return true;
}

/// Saves a picture program's picture: as argv[1], and as argv[2] too when it is given and
/// TAVISTO_RENEW_SCREENSHOT is 1 (the README's copy). The program's exit status: 0, or 1 with
/// a message when a file cannot be saved.
inline int savePicture(const QPixmap& picture, int argc, char* argv[], const char* program) {
  const char* renew = std::getenv("TAVISTO_RENEW_SCREENSHOT");
  const int outputs = argc == 3 && renew != nullptr && std::string_view(renew) == "1" ? 2 : 1;
  for (int i = 1; i <= outputs; ++i) {
    QDir().mkpath(QFileInfo(QString::fromLocal8Bit(argv[i])).absolutePath());
    if (!picture.save(QString::fromLocal8Bit(argv[i]), "PNG")) {
      std::fprintf(stderr, "%s: cannot save %s\n", program, argv[i]);
      return 1;
    }
  }
  return 0;
}

}  // namespace tavisto
