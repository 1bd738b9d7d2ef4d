// The main window's commands: drops, the editing cycles, the editor path and the close handling.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "app/file_uri.h"
#include "app/main_window.h"
#include "core/edit_file.h"
#include "core/error.h"
#include "core/load_entries.h"
#include "editor/editor_control.h"
#include "platform/command_words.h"
#include "settings/editor_history.h"

namespace tavisto {

namespace {

std::vector<std::string> droppedPaths(const QMimeData* mime) {
  std::vector<std::string> paths;
  if (mime == nullptr || !mime->hasFormat(QStringLiteral("text/uri-list"))) return paths;
  // The raw list keeps every byte of the URIs; QUrl would re-encode names that are not text.
  const QByteArray list = mime->data(QStringLiteral("text/uri-list"));
  for (QByteArray line : list.split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (auto path = pathFromFileUri(std::string_view(line.constData(), static_cast<std::size_t>(line.size())))) {
      paths.push_back(std::move(*path));
    }
  }
  return paths;
}

}  // namespace

void MainWindow::guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const Error& error) {
    m_boxes.showError(error.what());
  } catch (const std::bad_alloc&) {
    m_boxes.showError("メモリが不足しています");
  }
}

void MainWindow::whenNoStepRuns(std::function<void()> command) {
  if (m_workspace.stepsRunning > 0) {
    QTimer::singleShot(20, this, [this, command = std::move(command)]() mutable { whenNoStepRuns(std::move(command)); });
    return;
  }
  guarded(command);
}

void MainWindow::runCommandLineCycle(const std::vector<std::string>& paths) {
  LoadEntries(m_workspace, paths, LoadSource::CommandLine);
  WriteEditFile(m_workspace, LoadSource::CommandLine);
  m_editor->RunEditorCycle();
}

void MainWindow::dropPaths(std::vector<std::string> paths) {
  // The dragging program is released at once; the cycle runs from the event loop.
  QMetaObject::invokeMethod(
      this, [this, paths = std::move(paths)] { runDropCycle(paths); }, Qt::QueuedConnection);
}

void MainWindow::runDropCycle(const std::vector<std::string>& paths) {
  whenNoStepRuns([this, paths] {
    LoadEntries(m_workspace, paths, LoadSource::Drop);
    WriteEditFile(m_workspace, LoadSource::Drop);
    m_editor->RunEditorCycle();
  });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    // Files dropped anywhere on the window start a cycle, also on text fields that would
    // otherwise paste the URIs as text.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    std::vector<std::string> paths = droppedPaths(drop->mimeData());
    if (paths.empty()) return false;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) dropPaths(std::move(paths));
    return true;
  }
  if (type == QEvent::FocusOut && watched == m_editorPath->lineEdit()) {
    auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason) {
      guarded([this] { updateEditorHistory(); });
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

std::string MainWindow::currentEditorPath() const {
  return m_editorPath->currentText().toLocal8Bit().toStdString();
}

void MainWindow::updateEditorHistory() {
  EditorHistory history;
  history.capacity = m_historyCapacity;
  for (int i = 0; i < m_editorPath->count(); ++i) history.items.push_back(m_editorPath->itemText(i).toStdString());
  const QString current = m_editorPath->currentText();
  UpdateEditorHistory(history, current.toStdString());

  QSignalBlocker block(m_editorPath);
  m_editorPath->clear();
  for (const std::string& item : history.items) m_editorPath->addItem(QString::fromStdString(item));
  m_editorPath->setEditText(current);
}

void MainWindow::browseForEditor() {
  QFileDialog dialog(this);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  const QStringList filters{QStringLiteral("アプリケーション (*)"), QStringLiteral("全てのファイル (*)")};
  dialog.setNameFilters(filters);
  // Linux programs have no extension: the first entry lists the executable files.
  auto applyFilter = [&dialog, &filters](const QString& chosen) {
    QDir::Filters shown = QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot;
    if (chosen == filters.front()) shown |= QDir::Executable;
    dialog.setFilter(shown);
  };
  connect(&dialog, &QFileDialog::filterSelected, &dialog, applyFilter);
  applyFilter(filters.front());
  if (!m_lastChosenEditor.isEmpty()) dialog.selectFile(m_lastChosenEditor);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  m_lastChosenEditor = dialog.selectedFiles().front();
  // The editor path is split into words, so a chosen program whose path holds blanks is quoted.
  m_editorPath->setEditText(QString::fromStdString(quoteCommandWord(m_lastChosenEditor.toStdString())));
  updateEditorHistory();
}

void MainWindow::closeMainWindow() {
  // The automatic quit: an error of the close handling passes to the editing cycle.
  m_closeErrorsPropagate = true;
  m_closeError.clear();
  close();
  m_closeErrorsPropagate = false;
  if (!m_closeError.empty()) throw Error(std::exchange(m_closeError, {}));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (m_runState == rsNormal) {
    try {
      saveSettings();
    } catch (const Error& error) {
      event->ignore();
      if (m_closeErrorsPropagate) {
        m_closeError = error.what();
      } else {
        m_boxes.showError(error.what());
      }
      return;
    }
  }
  m_editor->closeEditorWindow();
  m_runState = rsClosing;
  m_closed = true;
  event->accept();
}

}  // namespace tavisto
