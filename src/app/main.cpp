// Program start: the single-instance and program-folder guards, the hand-over of a second
// start's paths, the session and its window, the command-line cycle, the event loop.
#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/display_choice.h"
#include "app/entry_table_model.h"
#include "app/error_box.h"
#include "app/instance_listener.h"
#include "app/main_window.h"
#include "app/modal_boxes.h"
#include "app/qt_translation.h"
#include "app/second_start.h"
#include "app/session.h"
#include "app/session_wiring.h"
#include "core/error.h"
#include "core/text.h"
#include "platform/default_editors.h"
#include "platform/instance_channel.h"
#include "platform/instance_lock.h"
#include "platform/program_folder.h"
#include "platform/system_error.h"

namespace {

// Ends the start: the message on standard error and, where a box can be answered, in the
// error box; exit status 1.
int failStart(QWidget* parent, const std::string& message) {
  std::fprintf(stderr, "tavisto: %s\n", message.c_str());
  if (tavisto::modalBoxesCanBeAnswered()) tavisto::showErrorBox(parent, message);
  return 1;
}

int run(int argc, char* argv[]) {
  // The guards live as long as the process; a second copy hands its paths to the running one
  // (which takes them as a drop) and ends at once, showing nothing, whether they were taken or
  // not. The program folder's guard holds even where the single-instance guard cannot be had.
  static tavisto::InstanceLock guard;
  const tavisto::InstanceLock::Result instanceLock = guard.acquire();
  if (instanceLock == tavisto::InstanceLock::Result::HeldElsewhere) {
    tavisto::handOverToRunningCopy(std::vector<std::string>(argv + 1, argv + argc), guard.folder());
    tavisto::endStartupNotificationOfThisStart();
    return 0;
  }
  static tavisto::InstanceLock folderGuard;
  const tavisto::InstanceLock::Result folderLock = folderGuard.lockProgramFolder(tavisto::programFolder());

  // Every argument is a path, never an option of ours or of Qt's: Qt sees only the program name.
  std::vector<std::string> paths(argv + 1, argv + argc);
  int qtArgc = 1;
  if (!tavisto::chooseDisplay()) {
    // Qt would abort; the start ends as at any other start error, said in the user's language.
    QCoreApplication core(qtArgc, argv);
    tavisto::installTranslations(core, QLocale::system());
    // No box can be shown: standard error only.
    const QString message =
        QCoreApplication::translate("Program", "ウィンドウを表示できるディスプレイがありません (WAYLAND_DISPLAY=\"%1\", DISPLAY=\"%2\")")
            .arg(qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"));
    std::fprintf(stderr, "tavisto: %s\n", message.toStdString().c_str());
    return 1;
  }
  QApplication application(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavisto"));
  // The user's language, as the locale's settings (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) give it.
  tavisto::installTranslations(application, QLocale::system());
  // On a platform that shows nothing (offscreen, minimal) nobody sees the window: the start
  // ends once its own cycle is over, and later starts are never handed to it. It gives up the
  // single-instance guard, so that they take their own way (and find the program folder in use
  // while this start runs).
  const bool unseen = !tavisto::modalBoxesCanBeAnswered();
  if (unseen) guard.release();
  // Another copy that could not be handed the paths (another login's, or one whose
  // single-instance guard could not be had either) uses the program folder: nothing is touched.
  if (folderLock == tavisto::InstanceLock::Result::HeldElsewhere) {
    const std::string text =
        QCoreApplication::translate("Program", "プログラムフォルダ %1 は別の Tavisto が使用中です").toStdString();
    return failStart(nullptr, tavisto::fillText(text, {tavisto::programFolder()}));
  }
  if (folderLock == tavisto::InstanceLock::Result::Unavailable) {
    const std::string text =
        QCoreApplication::translate("Program", "プログラムフォルダ %1 をロックできません (%2)").toStdString();
    return failStart(nullptr,
                     tavisto::fillText(text, {tavisto::programFolder(), tavisto::systemErrorText(folderGuard.error())}));
  }

  // The session outlives the window, whose grid shows the session's list.
  tavisto::Session session(tavisto::programFolder());
  tavisto::MainWindow window({tavisto::settingsFilePath(), tavisto::defaultEditorPaths(), tavisto::programFolder()},
                             session.model());
  tavisto::connectSession(session, window);
  // Later starts hand their paths over from now on, also while the command-line cycle runs;
  // where the socket cannot be made they end as they would without it.
  tavisto::InstanceChannel channel;
  if (instanceLock == tavisto::InstanceLock::Result::Acquired && !unseen) channel.listen(guard.folder());
  tavisto::InstanceListener listener(channel, [&window] { return !window.isClosed(); });
  QObject::connect(&listener, &tavisto::InstanceListener::handedOver, &window, &tavisto::MainWindow::takeHandOver);
  if (!paths.empty()) {
    if (const auto failure = tavisto::failureOf([&] { session.runCommandLineCycle(paths); })) {
      return failStart(&window, *failure);
    }
  }
  // A window closed during the cycle (by the user or the automatic quit) ends the program.
  if (!unseen) return window.isClosed() ? 0 : application.exec();
  // Unseen, nothing more can happen: the window closes as at the user's close (which saves the
  // settings), and a question answered Cancel for want of a box ends the start with status 1.
  if (!window.isClosed()) window.close();
  if (tavisto::aQuestionWentUnanswered()) {
    const std::string text =
        QCoreApplication::translate("Program", "ウィンドウを表示できないため、質問に答えられずに終了しました").toStdString();
    std::fprintf(stderr, "tavisto: %s\n", text.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Out of memory before the window could show it, or while ending; with no memory left
    // even for the message, the status alone tells.
    try {
      std::fprintf(stderr, "tavisto: %s\n", tavisto::outOfMemoryText().c_str());
    } catch (const std::bad_alloc&) {
    }
    return 1;
  }
}
