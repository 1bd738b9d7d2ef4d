// The window's side of the settings: applying what was read and collecting what is saved.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>

#include "app/main_window.h"
#include "settings/settings.h"

namespace tavisto {

void MainWindow::loadSettings() {
  applySettings(LoadSettingsFile(m_files.settingsFile, m_files.defaultEditorPaths));
}

void MainWindow::saveSettings() { SaveSettingsFile(m_files.settingsFile, collectSettings()); }

void MainWindow::applySettings(const Settings& settings) {
  m_historyCapacity = settings.historyCapacity;
  {
    QSignalBlocker block(m_editorPath);
    m_editorPath->clear();
    for (const std::string& item : settings.editorHistory) m_editorPath->addItem(QString::fromStdString(item));
    m_editorPath->setCurrentIndex(m_editorPath->count() > 0 ? 0 : -1);
  }
  for (int i = 0; i < kOptionCount; ++i) m_options[static_cast<std::size_t>(i)]->setChecked(settings.options[static_cast<std::size_t>(i)]);

  move(settings.left, settings.top);
  resize(settings.width, settings.height);
  m_grid->verticalHeader()->setFixedWidth(settings.columnWidths[0]);
  for (int column = 1; column < kColumnCount; ++column) {
    const auto at = static_cast<std::size_t>(column);
    // A column whose width the user never set is wide enough for its whole title.
    const int fitted = settings.columnWidthStored[at] ? 0 : m_grid->horizontalHeader()->sectionSizeHint(column - 1);
    m_grid->setColumnWidth(column - 1, std::max(settings.columnWidths[at], fitted));
  }
  // The grid gets the stored height and the option group what remains, as after a drag.
  const int handle = m_splitter->handleWidth();
  const int total = m_splitter->height();
  const int top = std::max(0, settings.splitterTop);
  m_splitter->setSizes({top, std::max(0, total - top - handle)});

  show();
  // The outer size includes the frame, which is known only once the window is shown.
  const QRect frame = frameGeometry();
  const QRect inner = geometry();
  if (frame.size() != inner.size()) {
    resize(settings.width - (frame.width() - inner.width()), settings.height - (frame.height() - inner.height()));
  }
  m_splitter->setSizes({top, std::max(0, m_splitter->height() - top - handle)});

  if (settings.windowState == 1) showMaximized();
  if (settings.windowState == 2) showMinimized();
}

Settings MainWindow::collectSettings() {
  Settings settings;
  settings.historyCapacity = m_historyCapacity;
  for (int i = 0; i < m_editorPath->count(); ++i) settings.editorHistory.push_back(m_editorPath->itemText(i).toStdString());
  for (int i = 0; i < kOptionCount; ++i) settings.options[static_cast<std::size_t>(i)] = m_options[static_cast<std::size_t>(i)]->isChecked();

  if (isMaximized()) {
    settings.windowState = 1;
    showNormal();
  } else if (isMinimized()) {
    settings.windowState = 2;
  }
  // The normal bounds are saved, also for a maximised or minimised window.
  const QRect bounds = (isMaximized() || isMinimized()) ? normalGeometry() : geometry();
  const QRect frame = frameGeometry();
  const int frameWidth = frame.width() - geometry().width();
  const int frameHeight = frame.height() - geometry().height();
  settings.left = isMinimized() ? bounds.left() : frame.left();
  settings.top = isMinimized() ? bounds.top() : frame.top();
  settings.width = bounds.width() + frameWidth;
  settings.height = bounds.height() + frameHeight;
  settings.columnWidths[0] = m_grid->verticalHeader()->width();
  for (int column = 1; column < kColumnCount; ++column) {
    settings.columnWidths[static_cast<std::size_t>(column)] = m_grid->columnWidth(column - 1);
  }
  settings.splitterTop = m_splitter->sizes().value(0);
  return settings;
}

}  // namespace tavisto
