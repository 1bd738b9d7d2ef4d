#pragma once

#include <QDialog>
#include <vector>

#include "app/session_window.h"

class QTreeWidget;

namespace tavisto {

/// The list of kept undo records that 実行 → 以前のアンドゥファイルを読み込む... shows: when
/// each was replaced (local time), how many moves it holds and the first names it moved,
/// newest first. OK (or Enter, or a double click) takes the selected record.
class UndoHistoryDialog : public QDialog {
  Q_OBJECT

 public:
  UndoHistoryDialog(const std::vector<UndoChoice>& choices, QWidget* parent = nullptr);

  /// The chosen record's index, or -1 when none is selected.
  int chosenIndex() const;

  /// A record's stamp ("YYYYMMDD-HHMMSS-mmm" in UTC) as local time; the stamp itself when it
  /// is not in that form.
  static QString localTimeText(const std::string& stamp);

 private:
  QTreeWidget* m_list = nullptr;
};

}  // namespace tavisto
