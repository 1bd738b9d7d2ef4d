#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/entry_list.h"
#include "core/row_check.h"

namespace tavisto {

class RenameCheck;

/// The entry list as a table for QTableView. Model column c shows list column c + 1; the row
/// numbers (list row r is numbered r) are the vertical header and the titles (list row 0) the
/// horizontal one. The after-cells of a row that the check expects to fail get a background
/// tint per group of problems and say why in their tooltip; a failed mark says why its move failed.
/// Changes of the list are gathered and shown at the next pass of the event loop, so a
/// step that changes 100,000 cells costs one refresh, not 100,000; and a refresh names only
/// the rows changed since the last, so that the view repaints nothing while a long step
/// changes rows out of sight.
class EntryTableModel : public QAbstractTableModel, private EntryList::Observer {
  Q_OBJECT

 public:
  explicit EntryTableModel(EntryList& entries, QObject* parent = nullptr);
  ~EntryTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  static Column listColumn(int modelColumn) { return static_cast<Column>(modelColumn + 1); }

  /// Brings the rows and cells the view knows up to the list's state now.
  void refresh();
  /// Whether a change of the list waits for its refresh.
  bool refreshIsQueued() const { return m_refreshQueued; }

  /// While held() says so, no cell can be edited: flags() offer no editor and setData()
  /// refuses, so that the list stays as a step that walks it found it.
  void holdEditsWhile(std::function<bool()> held) { m_editsHeld = std::move(held); }

  /// The check whose kinds tint the after-cells and say in their tooltips what each row will do;
  /// null: none is shown. Told again whenever the check's kinds change.
  void setCheck(std::shared_ptr<const RenameCheck> check);
  /// The row's move failed, for this reason, which its mark's tooltip says until the mark
  /// changes; to be told right after the failed mark is written.
  void setFailureReason(int row, const QString& reason);

 signals:
  /// A path cell or the row count changed after the last run's marks, told at a refresh.
  void pathsChanged();
  /// A rename run wrote its results, after every path change since the last refresh.
  void marksChanged();

 private:
  /// Rows changed since the last refresh, in list rows; empty when first > last.
  struct RowRange {
    int first = 1;
    int last = 0;
    void add(int row) {
      if (first > last) {
        first = last = row;
      } else if (row < first) {
        first = row;
      } else if (row > last) {
        last = row;
      }
    }
  };

  bool editsAreHeld() const { return m_editsHeld && m_editsHeld(); }
  QVariant note(Column column, int row, int role) const;
  void cellChanged(Column column, int row) override;
  void rowCountChanged() override;
  void queueRefresh();

  EntryList& m_entries;
  int m_rows;  // the entry count the view was last told of
  bool m_refreshQueued = false;
  bool m_titlesChanged = false;
  RowRange m_changedCells;
  // What changed last since the last refresh: the refresh tells of that one. A run writes only
  // marks, after every path change it covers; a list loaded anew clears its marks with its paths.
  enum class LastChange { None, Paths, RunMarks };
  LastChange m_lastChange = LastChange::None;
  std::function<bool()> m_editsHeld;
  std::shared_ptr<const RenameCheck> m_check;
  // The rows whose move failed, by list row, with the reason, as the rename run told them (not
  // read back from the mark's text); a row's entry goes when its mark is written again.
  QHash<int, QString> m_failureReasons;
};

}  // namespace tavisto
