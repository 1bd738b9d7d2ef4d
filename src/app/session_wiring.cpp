/*
 * Joins window and session in both directions: the session gets the window to show things in, and
 * the window's signals start the session's commands. Having the session as receiver or context
 * ends these connections when it is destroyed.
 */
#include "app/session_wiring.h"

#include <QAction>

#include "app/main_window.h"
#include "app/session.h"
#include "core/options.h"

namespace tavisto {

void connectSession(Session& session, MainWindow& window) {
  session.setWindow(&window);
  window.setCloseHost(&session);
  QObject::connect(&window, &MainWindow::newRequested, &session, &Session::newList);
  QObject::connect(&window, &MainWindow::renameRequested, &session, &Session::rename);
  QObject::connect(&window, &MainWindow::takeDataRequested, &session, &Session::takeDataFromEditor);
  QObject::connect(&window, &MainWindow::undoLoadRequested, &session, &Session::loadUndo);
  QObject::connect(&window, &MainWindow::undoHistoryRequested, &session, &Session::loadUndoHistory);
  QObject::connect(&window, &MainWindow::pathsDropped, &session, &Session::dropPaths);
  // The search starts from the window's current row. A result of 0 means that no problem is known,
  // and the current row then stays where it is.
  QObject::connect(&window, &MainWindow::nextProblemRequested, &session, [&session, &window] {
    const int row = session.nextProblemRow(window.currentEntryRow());
    if (row > 0) window.goToEntryRow(row);
  });
  for (const OptionInfo& option : kOptions) {
    // Only options marked as affecting the check restart it; the others are read when needed.
    if (option.rechecks) QObject::connect(window.optionItem(option.option), &QAction::toggled, &session, &Session::recheck);
  }
  // A window that goes first leaves the session without a window.
  QObject::connect(&window, &QObject::destroyed, &session, [&session] { session.setWindow(nullptr); });
}

}  // namespace tavisto
