#include "app/entry_table_model.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/name_text.h"

namespace tavisto {

namespace {

// A cell shows the text of its bytes: bytes that are not UTF-8, and line breaks, tabs and
// byte 26, as private-use characters that its editor keeps.
QString shown(std::string_view bytes) {
  const std::string text = nameText(bytes);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

EntryTableModel::EntryTableModel(EntryList& entries, QObject* parent)
    : QAbstractTableModel(parent), m_entries(entries), m_rows(entries.entryCount()) {
  m_entries.setObserver(this);
}

EntryTableModel::~EntryTableModel() { m_entries.setObserver(nullptr); }

int EntryTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_rows;
}

int EntryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount - 1;
}

QVariant EntryTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return shown(m_entries.cell(listColumn(index.column()), index.row() + 1));
    default:
      return {};
  }
}

bool EntryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  // An editor that closes unchanged writes nothing.
  if (value.toString() == data(index, Qt::EditRole).toString()) return true;
  const QByteArray text = value.toString().toUtf8();
  m_entries.setCell(listColumn(index.column()), index.row() + 1,
                    nameBytes(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))));
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

Qt::ItemFlags EntryTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= kColumnCount - 1) return {};
    return shown(m_entries.cell(listColumn(section), 0));
  }
  if (section < 0 || section >= m_rows) return {};
  return shown(m_entries.cell(ROW_COUNT, section + 1));
}

void EntryTableModel::cellChanged(Column column, int row) {
  if (row == 0) {
    m_titlesChanged = true;
  } else if (column == ROW_COUNT) {
    m_changedNumbers.add(row);
  } else {
    m_changedCells.add(row);
  }
  queueRefresh();
}

void EntryTableModel::rowCountChanged() { queueRefresh(); }

void EntryTableModel::queueRefresh() {
  if (m_refreshQueued) return;
  m_refreshQueued = true;
  QMetaObject::invokeMethod(this, &EntryTableModel::refresh, Qt::QueuedConnection);
}

void EntryTableModel::refresh() {
  m_refreshQueued = false;
  const int rows = std::max(0, m_entries.entryCount());
  if (rows > m_rows) {
    beginInsertRows({}, m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
  } else if (rows < m_rows) {
    beginRemoveRows({}, rows, m_rows - 1);
    m_rows = rows;
    endRemoveRows();
  }
  if (std::exchange(m_titlesChanged, false)) emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 2);
  // List row r is model row r - 1; rows beyond the shown ones are told of when they appear.
  const RowRange cells = std::exchange(m_changedCells, {});
  if (cells.first <= cells.last && cells.first <= m_rows) {
    emit dataChanged(index(cells.first - 1, 0), index(std::min(cells.last, m_rows) - 1, kColumnCount - 2),
                     {Qt::DisplayRole, Qt::EditRole});
  }
  const RowRange numbers = std::exchange(m_changedNumbers, {});
  if (numbers.first <= numbers.last && numbers.first <= m_rows) {
    emit headerDataChanged(Qt::Vertical, numbers.first - 1, std::min(numbers.last, m_rows) - 1);
  }
}

}  // namespace tavisto
