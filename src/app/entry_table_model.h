#pragma once

#include <QAbstractTableModel>

#include "core/entry_list.h"

namespace tavisto {

/// The entry list as a table for QTableView. Model column c shows list column c + 1; the row
/// numbers (list column 0) are the vertical header and the titles (list row 0) the horizontal
/// one. Changes of the list are gathered and shown at the next pass of the event loop, so a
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

  void cellChanged(Column column, int row) override;
  void rowCountChanged() override;
  void queueRefresh();

  EntryList& m_entries;
  int m_rows;  // the entry count the view was last told of
  bool m_refreshQueued = false;
  bool m_titlesChanged = false;
  RowRange m_changedCells;
  RowRange m_changedNumbers;
};

}  // namespace tavisto
