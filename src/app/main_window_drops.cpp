// Paths that reach the main window: dropped anywhere on it, chosen in the add dialogs, or
// handed over by a second start.
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QTimer>

#include "app/file_uri.h"
#include "app/main_window.h"
#include "platform/x11_windows.h"

namespace tavisto {

namespace {

// How often paths handed over while a modal box is open look again whether it has closed.
constexpr int kModalRetryMs = 50;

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
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::dropPaths(std::vector<std::string> paths) {
  commitCellEditor();
  emit pathsDropped(std::move(paths));
}

void MainWindow::takeHandOver(const std::vector<std::string>& paths, const std::string& activationToken) {
  bringToFront(activationToken);
  if (!paths.empty()) dropOnceNoBoxIsOpen(paths);
}

void MainWindow::dropOnceNoBoxIsOpen(std::vector<std::string> paths) {
  // No drop reaches the window while a modal box or dialog is open: the paths wait until it
  // has closed, so that the box's command never goes on with another list. None reaches a
  // window that has closed meanwhile.
  if (isClosed()) return;
  if (QApplication::activeModalWidget() != nullptr) {
    QTimer::singleShot(kModalRetryMs, this,
                       [this, paths = std::move(paths)]() mutable { dropOnceNoBoxIsOpen(std::move(paths)); });
    return;
  }
  dropPaths(std::move(paths));
}

void MainWindow::bringToFront(const std::string& activationToken) {
  const QString platform = QGuiApplication::platformName();
  // Platforms that show nothing have no front.
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  if (platform == QLatin1String("xcb")) {
    // The window manager decides, and shows a minimised window again for a taskbar's request.
    raise();
    requestWindowActivation(static_cast<WindowId>(winId()));
    return;
  }
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  // Qt's Wayland plugin activates the window with the token it finds in the environment. It
  // is used up then: it must not reach the editors started later, also where the compositor
  // has no activation and the plugin leaves it there.
  if (!activationToken.empty()) qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
  activateWindow();
  qunsetenv("XDG_ACTIVATION_TOKEN");
}

void MainWindow::addPathsFromDialog(bool folder) {
  QFileDialog dialog(this, folder ? tr("フォルダを追加") : tr("ファイルを追加"));
  dialog.setObjectName(QStringLiteral("AddPathsDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(folder ? QFileDialog::Directory : QFileDialog::ExistingFiles);
  dialog.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  if (dialog.exec() != QDialog::Accepted) return;
  std::vector<std::string> paths;
  for (const QString& chosen : dialog.selectedFiles()) paths.push_back(QFile::encodeName(chosen).toStdString());
  if (!paths.empty()) emit pathsDropped(std::move(paths));
}

}  // namespace tavisto
