#pragma once

#include <QTableView>

namespace tavisto {

/// The grid over the entry list. A command reads the cells at the moment it runs, so before
/// it runs, the text typed into an open cell editor is written to its cell. Until then an open
/// editor keeps what was typed, while the menus are used and while the cell's marks change.
class EntryGrid : public QTableView {
  Q_OBJECT

 public:
  explicit EntryGrid(QWidget* parent = nullptr);

  /// Writes the open cell editor's text to its cell and closes the editor, which opens again
  /// on the current cell once the event loop runs; nothing when no editor is open. A text
  /// the model refuses leaves the cell as it was.
  void commitOpenEditor();

 private:
  /// Opens the editor on the current cell again while the grid has the focus, once the cell
  /// can be edited.
  void reopenEditor();
};

}  // namespace tavisto
