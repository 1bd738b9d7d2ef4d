// The main window's close handling: the exits of the File menu, the close box and the
// automatic quit, which save the settings and ask the editor to close.
#include <QCloseEvent>
#include <utility>

#include "app/close_host.h"
#include "app/main_window.h"
#include "core/error.h"

namespace tavisto {

void MainWindow::exitWith(int state) {
  if (m_closeHost != nullptr) m_closeHost->setRunState(state);
  close();
}

int MainWindow::runState() const { return m_closeHost != nullptr ? m_closeHost->runState() : rsNormal; }

void MainWindow::closeMainWindow() {
  // The automatic quit: an error of the close handling passes to the editing cycle.
  m_closeErrorsPropagate = true;
  m_closeError.reset();
  close();
  m_closeErrorsPropagate = false;
  if (m_closeError) throw Error(*std::exchange(m_closeError, std::nullopt));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  commitCellEditor();
  if (runState() == rsNormal) {
    if (auto failure = failureOf([this] { saveSettings(); })) {
      event->ignore();
      if (m_closeErrorsPropagate) {
        m_closeError = std::move(*failure);
      } else {
        showError(*failure);
      }
      return;
    }
  }
  if (m_closeHost != nullptr) {
    m_closeHost->closeEditorWindow();
    m_closeHost->setRunState(rsClosing);
  }
  event->accept();
}

}  // namespace tavisto
