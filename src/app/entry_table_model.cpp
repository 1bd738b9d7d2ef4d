/*
 * Presents an EntryList as a Qt table without copying its cells: data reads them on demand and
 * setData writes them back. The list reports changes through cellChanged and rowCountChanged,
 * which only note them and queue one refresh; refresh then tells the views of rows, titles and
 * cells, and emits pathsChanged or marksChanged last. Model rows and columns count from 0, the
 * list's from 1, with the titles in list row 0. m_rows is the row count the views have been told,
 * which can lag behind the list until refresh runs.
 */
#include "app/entry_table_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <string>
#include <utility>

#include "app/utf8_text.h"
#include "core/name_text.h"
#include "core/rename_check.h"

namespace tavisto {

namespace {

// A cell shows the text of its bytes: bytes that are not UTF-8, and line breaks, tabs and
// byte 26, as private-use characters that its editor keeps.
QString shown(std::string_view bytes) {
  return fromUtf8Text(nameText(bytes));
}

// A tint laid over the theme's own background, so that the theme's text stays readable on it in
// light and dark themes alike; the tooltip says the same in words.
QBrush problemTint(RowCheck kind) {
  switch (problemGroup(kind)) {
    case ProblemGroup::Exists:
      // The fourth number is the alpha: 70 of 255 covers about 27 percent of the theme's
      // background.
      return QColor(230, 40, 40, 70);
    case ProblemGroup::Duplicate:
      return QColor(230, 130, 0, 80);
    case ProblemGroup::Order:
      return QColor(150, 60, 220, 70);
    default:
      return QColor(128, 128, 128, 90);
  }
}

}  // namespace

EntryTableModel::EntryTableModel(EntryList& entries, QObject* parent)
    : QAbstractTableModel(parent), m_entries(entries), m_rows(entries.entryCount()) {
  m_entries.setObserver(this);
}

// The list is held by reference and called here, so it must outlive the model.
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
    case Qt::BackgroundRole:
    case Qt::ToolTipRole:
      return note(listColumn(index.column()), index.row() + 1, role);
    default:
      return {};
  }
}

// The state column has only a tooltip, the reason of a failed row. The two new-path columns take
// theirs from the check, and only problems are tinted; a row beyond the check's count has no mark
// yet.
QVariant EntryTableModel::note(Column column, int row, int role) const {
  if (column == EDIT_STATE) {
    if (role != Qt::ToolTipRole) return {};
    const auto failure = m_failureReasons.constFind(row);
    return failure != m_failureReasons.constEnd() ? QVariant(*failure) : QVariant();
  }
  if (column != DIR_PATH_AFTER && column != FILE_NAME_AFTER) return {};
  if (m_check == nullptr || row > m_check->entryCount()) return {};
  const RowCheck kind = m_check->kind(row);
  if (role == Qt::BackgroundRole) return isProblem(kind) ? QVariant(problemTint(kind)) : QVariant();
  if (kind == RowCheck::Unchanged) return {};
  return fromUtf8Text(rowCheckText(kind));
}

// Null takes the marks away: the views are still told, so that they repaint without them. Only
// null over null is skipped.
void EntryTableModel::setCheck(std::shared_ptr<const RenameCheck> check) {
  if (check == nullptr && m_check == nullptr) return;
  m_check = std::move(check);
  if (m_rows > 0) {
    emit dataChanged(index(0, DIR_PATH_AFTER - 1), index(m_rows - 1, FILE_NAME_AFTER - 1),
                     {Qt::BackgroundRole, Qt::ToolTipRole});
  }
}

// Call this after the row's state cell is written, because cellChanged drops the reason on each
// change of that cell.
void EntryTableModel::setFailureReason(int row, const QString& reason) {
  m_failureReasons.insert(row, reason);
  if (row >= 1 && row <= m_rows) {
    const QModelIndex cell = index(row - 1, EDIT_STATE - 1);
    emit dataChanged(cell, cell, {Qt::ToolTipRole});
  }
}

bool EntryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || editsAreHeld()) return false;
  // An editor that closes unchanged writes nothing.
  if (value.toString() == data(index, Qt::EditRole).toString()) return true;
  const QByteArray text = value.toString().toUtf8();
  // The view points into text, which therefore has to live until setCell returns.
  m_entries.setCell(listColumn(index.column()), index.row() + 1,
                    nameBytes(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))));
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

Qt::ItemFlags EntryTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // An editor opened before the hold may still try to write, so setData refuses as well.
  if (editsAreHeld()) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= kColumnCount - 1) return {};
    return shown(m_entries.cell(listColumn(section), 0));
  }
  // A row's number is its list row, the model row + 1.
  if (section < 0 || section >= m_rows) return {};
  return QString::number(section + 1);
}

// The latest noted kind of change wins: a path change followed by a run mark before the refresh
// gives marksChanged alone. Emptying a state cell leaves the noted kind as it was.
void EntryTableModel::cellChanged(Column column, int row) {
  if (row == 0) {
    m_titlesChanged = true;
  } else {
    m_changedCells.add(row);
    if (column != EDIT_STATE) {
      m_lastChange = LastChange::Paths;
    } else {
      m_failureReasons.remove(row);
      if (!m_entries.cell(EDIT_STATE, row).empty()) m_lastChange = LastChange::RunMarks;
    }
  }
  queueRefresh();
}

void EntryTableModel::rowCountChanged() {
  m_lastChange = LastChange::Paths;
  queueRefresh();
}

void EntryTableModel::queueRefresh() {
  if (m_refreshQueued) return;
  m_refreshQueued = true;
  // Queued, so a command that changes 500 cells in one go costs the views a single refresh from
  // the event loop.
  QMetaObject::invokeMethod(this, &EntryTableModel::refresh, Qt::QueuedConnection);
}

void EntryTableModel::refresh() {
  // Cleared first, so that a change made by a slot during this refresh queues another one.
  m_refreshQueued = false;
  const int rows = std::max(0, m_entries.entryCount());
  if (rows > m_rows) {
    // With 3 rows shown and 5 in the list, model rows 3 to 4 are inserted; m_rows changes between
    // begin and end, as Qt requires of rowCount.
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
  // A range whose first is above its last is empty. Changed list rows 2 to 9 with 5 shown give
  // model rows 1 to 4.
  if (cells.first <= cells.last && cells.first <= m_rows) {
    emit dataChanged(index(cells.first - 1, 0), index(std::min(cells.last, m_rows) - 1, kColumnCount - 2),
                     {Qt::DisplayRole, Qt::EditRole});
  }
  // Reset before the signal goes out, so a change that a slot makes is kept for the next refresh.
  switch (std::exchange(m_lastChange, LastChange::None)) {
    case LastChange::Paths:
      emit pathsChanged();
      break;
    case LastChange::RunMarks:
      emit marksChanged();
      break;
    case LastChange::None:
      break;
  }
}

}  // namespace tavisto
