#include "app/window_settings.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMainWindow>
#include <QSplitter>
#include <QTableView>
#include <algorithm>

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

// The grid gets the given height and the part below it what remains, as after a drag.
void putSplitterBack(QSplitter& splitter, int top) {
  splitter.setSizes({top, std::max(0, splitter.height() - top - splitter.handleWidth())});
}

}  // namespace

WindowSettings::WindowSettings(QMainWindow& window, QSplitter& splitter, QTableView& grid)
    : m_window(window), m_splitter(splitter), m_grid(grid) {}

void WindowSettings::apply(const Settings& settings) {
  // The grid's height is put back again once the window has its stored outer size.
  m_splitterTop = std::max(0, settings.splitterTop);
  // The state follows once the window has its normal bounds on the screen: a window manager
  // that maximises a window before framing it would restore it to other bounds.
  auto putStateBack = [window = &m_window, splitter = &m_splitter, top = m_splitterTop, state = settings.windowState] {
    putSplitterBack(*splitter, top);
    if (state == 1) window->showMaximized();
    if (state == 2) window->showMinimized();
  };
  if (m_bounds == nullptr) {
    m_bounds = new WindowBounds(m_window);
    m_bounds->keepNormalHeight(m_grid);
  }
  m_bounds->place(QRect(settings.left, settings.top, settings.width, settings.height), putStateBack);
  m_grid.verticalHeader()->setFixedWidth(settings.columnWidths[0]);
  for (int column = 1; column < kColumnCount; ++column) {
    const auto at = static_cast<std::size_t>(column);
    // A column whose width the user never set is wide enough for its whole title, in the
    // language shown and as written, so that the width kept is the same in every language.
    const int fitted = settings.columnWidthStored[at]
                           ? 0
                           : titleWidth(*m_grid.horizontalHeader(), column - 1,
                                        fromUtf8Text(writtenColumnTitle(static_cast<Column>(column))));
    m_grid.setColumnWidth(column - 1, std::max(settings.columnWidths[at], fitted));
  }
}

void WindowSettings::shown() {
  putSplitterBack(m_splitter, m_splitterTop);
  m_bounds->shown();
}

void WindowSettings::collect(Settings& settings) const {
  const QRect bounds = m_bounds->normalBounds();
  settings.windowState = m_window.isMaximized() ? 1 : m_window.isMinimized() ? 2 : 0;
  settings.left = bounds.left();
  settings.top = bounds.top();
  settings.width = bounds.width();
  settings.height = bounds.height();
  settings.columnWidths[0] = m_grid.verticalHeader()->width();
  for (int column = 1; column < kColumnCount; ++column) {
    settings.columnWidths[static_cast<std::size_t>(column)] = m_grid.columnWidth(column - 1);
  }
  settings.splitterTop = m_bounds->normalPartHeight();
}

}  // namespace tavisto
