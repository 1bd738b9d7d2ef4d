#include "app/entry_grid.h"

#include <QMetaObject>

namespace tavisto {

EntryGrid::EntryGrid(QWidget* parent) : QTableView(parent) {}

void EntryGrid::commitOpenEditor() {
  if (state() != EditingState) return;
  QWidget* editor = indexWidget(currentIndex());
  if (editor == nullptr) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
  // The current cell keeps an open editor: it opens again once the command has returned, so
  // that it shows the cell as the command left it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (hasFocus() && state() != EditingState && currentIndex().isValid()) edit(currentIndex());
      },
      Qt::QueuedConnection);
}

}  // namespace tavisto
