// The window as the core, the editor cycle and the session reach it: the status line, the
// window's events and cursor, the questions and boxes, a failed row's reason, the option
// ticks and the editor path with its history.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <cstdio>

#include "app/editor_path_box.h"
#include "app/entry_table_model.h"
#include "app/error_box.h"
#include "app/event_wait.h"
#include "app/main_window.h"
#include "app/modal_boxes.h"
#include "app/status_line.h"
#include "app/undo_history_dialog.h"
#include "app/utf8_text.h"
#include "platform/coarse_clock.h"

namespace tavisto {

namespace {

// Pending events are handled at most this often during long steps: often enough to answer
// input at once, seldom enough not to cost more than the step.
constexpr long long kEventSliceMs = 8;

}  // namespace

void MainWindow::setStatusText(std::string_view text) { m_status->setStatusText(text); }

void MainWindow::processEvents() {
  // Called once per item of a long step: the clock read must cost next to nothing, and it
  // must be steady, so that a change of the wall clock cannot stop the slices.
  if (coarseMilliseconds() - m_lastEventsProcessed < kEventSliceMs) return;
  QCoreApplication::processEvents();
  m_lastEventsProcessed = coarseMilliseconds();
}

bool MainWindow::askOkCancel(std::string_view text, std::string_view caption, DefaultAnswer preselected) {
  if (m_boxes.askOkCancel) return m_boxes.askOkCancel(fromUtf8Text(text), fromUtf8Text(caption), preselected);
  return askOkCancelBox(this, fromUtf8Text(text), fromUtf8Text(caption), preselected);
}

void MainWindow::showFailureReason(int row, std::string_view reason) {
  m_model.setFailureReason(row, fromUtf8Text(reason));
}

void MainWindow::setBusyCursor(bool busy) {
  if (busy && m_busyDepth == 0) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_busyDepth = 1;
  } else if (!busy && m_busyDepth > 0) {
    QApplication::restoreOverrideCursor();
    m_busyDepth = 0;
  }
}

bool MainWindow::option(Option which) const { return optionItem(which)->isChecked(); }

std::string MainWindow::currentEditorPath() const { return m_editorPath->path(); }

void MainWindow::updateEditorHistory() { m_editorPath->bringPathToTop(); }

void MainWindow::handleEventsUntilReadable(int descriptor, int milliseconds) {
  tavisto::handleEventsUntilReadable(descriptor, milliseconds);
}

void MainWindow::showCheckSummary(std::string_view summary) { m_checkSummary->setText(fromUtf8Text(summary)); }

void MainWindow::showError(std::string_view message) {
  if (m_boxes.showError) {
    m_boxes.showError(std::string(message));
    return;
  }
  showErrorBox(this, message);
}

int MainWindow::chooseUndoRecord(const std::vector<UndoChoice>& choices) {
  if (!modalBoxesCanBeAnswered()) {
    std::fprintf(stderr, "tavisto: no box can be shown here to choose an undo record: none is loaded\n");
    return -1;
  }
  UndoHistoryDialog dialog(choices, this);
  dialog.setWindowModality(Qt::ApplicationModal);
  return dialog.exec() == QDialog::Accepted ? dialog.chosenIndex() : -1;
}

}  // namespace tavisto
