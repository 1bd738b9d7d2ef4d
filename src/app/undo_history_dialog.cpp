/*
 * Builds one top-level row per undo choice, in the order the caller passes them, and never sorts,
 * so a row's position is also its index in the caller's vector. The dialog copies only display
 * text and keeps no reference to the choices. After it closes, the caller maps chosenIndex() back
 * to its own vector, which must not have been reordered meanwhile.
 */
#include "app/undo_history_dialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTimeZone>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavisto {

namespace {

QString fromBytes(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

QString namesText(const UndoSummary& summary) {
  // An error takes the place of the names, so an unreadable summary still gets a row.
  if (!summary.error.empty()) return fromBytes(summary.error);
  QStringList names;
  for (const std::string& name : summary.firstNames) names << fromBytes(name);
  QString text = names.join(QStringLiteral(", "));
  // With 5 moves and first names a, b, c the text is "a, b, c, ...".
  if (summary.moves > static_cast<int>(summary.firstNames.size())) text += QStringLiteral(", ...");
  return text;
}

}  // namespace

QString UndoHistoryDialog::localTimeText(const std::string& stamp) {
  const QString text = QString::fromStdString(stamp);
  // The stamp's form is 19 characters long, so anything after the milliseconds is ignored.
  QDateTime time = QDateTime::fromString(text.left(19), QStringLiteral("yyyyMMdd-HHmmss-zzz"));
  if (!time.isValid()) return text;
  // Relabels the parsed clock reading as UTC without shifting it; toLocalTime() then does the
  // conversion.
  time.setTimeZone(QTimeZone::utc());
  return time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

UndoHistoryDialog::UndoHistoryDialog(const std::vector<UndoChoice>& choices, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("以前のアンドゥファイル"));
  setObjectName("UndoHistoryDialog");
  m_list = new QTreeWidget(this);
  m_list->setObjectName("UndoHistoryList");
  m_list->setRootIsDecorated(false);
  m_list->setHeaderLabels({tr("日時"), tr("件数"), tr("最初の名前")});
  for (const UndoChoice& choice : choices) {
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(0, localTimeText(choice.record.stamp));
    item->setText(1, QString::number(choice.summary.moves));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(2, namesText(choice.summary));
  }
  m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  // Preselects the first row, so OK works at once; an empty list leaves chosenIndex() at -1.
  if (!choices.empty()) m_list->setCurrentItem(m_list->topLevelItem(0));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_list, &QTreeWidget::itemActivated, this, [this] { accept(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list);
  layout->addWidget(buttons);
  resize(560, 320);
  m_list->setFocus();
}

int UndoHistoryDialog::chosenIndex() const {
  QTreeWidgetItem* item = m_list->currentItem();
  return item != nullptr ? m_list->indexOfTopLevelItem(item) : -1;
}

}  // namespace tavisto
