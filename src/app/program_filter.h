#pragma once

#include <QSortFilterProxyModel>

namespace tavisto {

/// The browse dialog's filter over its file system model: while programs only are asked for,
/// it lists the folders and the files the user may execute; otherwise everything.
class ProgramFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  void setProgramsOnly(bool on);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  bool m_programsOnly = true;
};

}  // namespace tavisto
