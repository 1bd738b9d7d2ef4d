#include "app/entry_grid.h"

#include <QFocusEvent>
#include <QMetaObject>
#include <QStyledItemDelegate>
#include <QTimer>

namespace tavisto {

namespace {

// How often an editor to open again looks whether its cell can be edited again.
constexpr int kEditableRetryMs = 20;

// The editor's property that holds the cell text it was last given.
constexpr const char* kGivenText = "tavistoGivenText";

// The cells' delegate, which keeps what the user types in an open cell editor.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // An open editor is given the cell's text when it opens and again only when that text has
  // changed: a change of the cell's tint or tip (the check's marks) leaves what the user has
  // typed alone.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const QVariant text = index.data(Qt::EditRole);
    const QVariant given = editor->property(kGivenText);
    if (given.isValid() && given == text) return;
    editor->setProperty(kGivenText, text);
    QStyledItemDelegate::setEditorData(editor, index);
  }

 protected:
  // A cell editor stays open while the menu bar has the focus (the user goes through the
  // menus with Alt and the keyboard), so that the menu bar gives the focus back to it when
  // the menus close; any other loss of the focus closes it as usual.
  bool eventFilter(QObject* editor, QEvent* event) override {
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() == Qt::MenuBarFocusReason) {
      return false;
    }
    return QStyledItemDelegate::eventFilter(editor, event);
  }
};

}  // namespace

EntryGrid::EntryGrid(QWidget* parent) : QTableView(parent) { setItemDelegate(new CellDelegate(this)); }

void EntryGrid::commitOpenEditor() {
  if (state() != EditingState) return;
  QWidget* editor = indexWidget(currentIndex());
  if (editor == nullptr) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
  // The current cell keeps an open editor: it opens again once the command has returned, so
  // that it shows the cell as the command left it.
  QMetaObject::invokeMethod(this, &EntryGrid::reopenEditor, Qt::QueuedConnection);
}

void EntryGrid::reopenEditor() {
  if (!hasFocus() || state() == EditingState || !currentIndex().isValid()) return;
  // A command that walks the cells (the rename run) holds their edits while it runs.
  if (!model()->flags(currentIndex()).testFlag(Qt::ItemIsEditable)) {
    QTimer::singleShot(kEditableRetryMs, this, &EntryGrid::reopenEditor);
    return;
  }
  edit(currentIndex());
}

}  // namespace tavisto
