// Program start: the single-instance guard, the window, the command-line cycle, the event loop.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/error_box.h"
#include "app/main_window.h"
#include "core/error.h"
#include "platform/default_editors.h"
#include "platform/instance_lock.h"
#include "platform/program_folder.h"

int main(int argc, char* argv[]) {
  // The guard lives as long as the process; a second copy ends at once and shows nothing.
  static tavisto::InstanceLock guard;
  if (guard.acquire() == tavisto::InstanceLock::Result::HeldElsewhere) return 0;

  // Every argument is a path, never an option of ours or of Qt's: Qt sees only the program name.
  std::vector<std::string> paths(argv + 1, argv + argc);
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavisto"));

  tavisto::MainWindow window({tavisto::programFolder(), tavisto::settingsFilePath(), tavisto::defaultEditorPaths()});
  if (!paths.empty()) {
    try {
      window.runCommandLineCycle(paths);
    } catch (const tavisto::Error& error) {
      std::fprintf(stderr, "tavisto: %s\n", error.what());
      tavisto::showErrorBox(&window, error.what());
      return 1;
    }
  }
  // A window closed during the cycle (by the user or the automatic quit) ends the program.
  if (window.isClosed()) return 0;
  return application.exec();
}
