// The window's side of the settings: applying what was read and collecting what is saved.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>

#include "app/editor_path_box.h"
#include "app/main_window.h"
#include "app/utf8_text.h"
#include "app/window_bounds.h"
#include "core/entry_list.h"
#include "settings/settings.h"

namespace tavisto {

namespace {

// The width a header section needs for its whole title, as shown and as written: the section's
// own hint, widened by what the written title needs beyond the shown one, measured as the
// header measures its titles (in bold, which a highlighted section uses).
int titleWidth(const QHeaderView& header, int section, const QString& written) {
  const QString shown = header.model()->headerData(section, Qt::Horizontal).toString();
  QFont bold = header.font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  const int hint = header.sectionSizeHint(section);
  return std::max(hint, hint + metrics.size(0, written).width() - metrics.size(0, shown).width());
}

}  // namespace

void MainWindow::loadSettings() {
  applySettings(loadSettingsFile(m_files.settingsFile, m_files.defaultEditorPaths));
}

void MainWindow::saveSettings() { saveSettingsFile(m_files.settingsFile, collectSettings()); }

void MainWindow::applySettings(const Settings& settings) {
  m_editorPath->setHistory(settings.historyCapacity, settings.editorHistory);
  for (int i = 0; i < kOptionCount; ++i) m_options[static_cast<std::size_t>(i)]->setChecked(settings.options[static_cast<std::size_t>(i)]);

  // The grid gets the stored height and the option group what remains, as after a drag; again
  // once the window has its stored outer size, which the frame may make known only later.
  const int top = std::max(0, settings.splitterTop);
  auto putSplitterBack = [this, top] {
    m_splitter->setSizes({top, std::max(0, m_splitter->height() - top - m_splitter->handleWidth())});
  };
  // The state follows once the window has its normal bounds on the screen: a window manager
  // that maximises a window before framing it would restore it to other bounds.
  auto putStateBack = [this, putSplitterBack, state = settings.windowState] {
    putSplitterBack();
    if (state == 1) showMaximized();
    if (state == 2) showMinimized();
  };
  if (m_bounds == nullptr) {
    m_bounds = new WindowBounds(*this);
    m_bounds->keepNormalHeight(*m_grid);
  }
  m_bounds->place(QRect(settings.left, settings.top, settings.width, settings.height), putStateBack);
  m_grid->verticalHeader()->setFixedWidth(settings.columnWidths[0]);
  for (int column = 1; column < kColumnCount; ++column) {
    const auto at = static_cast<std::size_t>(column);
    // A column whose width the user never set is wide enough for its whole title, in the
    // language shown and as written, so that the width kept is the same in every language.
    const int fitted = settings.columnWidthStored[at]
                           ? 0
                           : titleWidth(*m_grid->horizontalHeader(), column - 1,
                                        fromUtf8Text(writtenColumnTitle(static_cast<Column>(column))));
    m_grid->setColumnWidth(column - 1, std::max(settings.columnWidths[at], fitted));
  }

  show();
  putSplitterBack();
  m_bounds->shown();
}

Settings MainWindow::collectSettings() {
  Settings settings;
  settings.historyCapacity = m_editorPath->historyCapacity();
  settings.editorHistory = m_editorPath->historyItems();
  for (int i = 0; i < kOptionCount; ++i) settings.options[static_cast<std::size_t>(i)] = m_options[static_cast<std::size_t>(i)]->isChecked();

  // The normal bounds and the grid's height (the splitter's top) of the normal window are
  // saved, also for a maximised or minimised window.
  const QRect bounds = m_bounds->normalBounds();
  const int splitterTop = m_bounds->normalPartHeight();
  if (isMaximized()) {
    settings.windowState = 1;
    showNormal();
  } else if (isMinimized()) {
    settings.windowState = 2;
  }
  settings.left = bounds.left();
  settings.top = bounds.top();
  settings.width = bounds.width();
  settings.height = bounds.height();
  settings.columnWidths[0] = m_grid->verticalHeader()->width();
  for (int column = 1; column < kColumnCount; ++column) {
    settings.columnWidths[static_cast<std::size_t>(column)] = m_grid->columnWidth(column - 1);
  }
  settings.splitterTop = splitterTop;
  return settings;
}

}  // namespace tavisto
