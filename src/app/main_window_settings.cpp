// The main window's settings: read into its controls and layout as it opens, collected from
// them and written as it closes.
#include <QAction>

#include "app/editor_path_box.h"
#include "app/main_window.h"
#include "app/window_settings.h"
#include "settings/settings.h"

namespace tavisto {

void MainWindow::loadSettings() {
  applySettings(loadSettingsFile(m_files.settingsFile, m_files.defaultEditorPaths));
}

void MainWindow::saveSettings() {
  const Settings settings = collectSettings();
  // A maximised window leaves that state as it closes, before the file is written.
  if (isMaximized()) showNormal();
  saveSettingsFile(m_files.settingsFile, settings);
}

void MainWindow::applySettings(const Settings& settings) {
  m_editorPath->setHistory(settings.historyCapacity, settings.editorHistory);
  for (int i = 0; i < kOptionCount; ++i) m_options[static_cast<std::size_t>(i)]->setChecked(settings.options[static_cast<std::size_t>(i)]);
  m_windowSettings->apply(settings);
  show();
  m_windowSettings->shown();
}

Settings MainWindow::collectSettings() const {
  Settings settings;
  settings.historyCapacity = m_editorPath->historyCapacity();
  settings.editorHistory = m_editorPath->historyItems();
  for (int i = 0; i < kOptionCount; ++i) settings.options[static_cast<std::size_t>(i)] = m_options[static_cast<std::size_t>(i)]->isChecked();
  m_windowSettings->collect(settings);
  return settings;
}

}  // namespace tavisto
