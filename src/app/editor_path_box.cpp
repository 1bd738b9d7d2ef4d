/*
 * Keeps the editor history in the combo box's own list, with no second copy: historyItems reads it
 * back whenever it is needed. Choosing an item, leaving the box and browsing all end in
 * bringPathToTop, which hands the list and the box's text to UpdateEditorHistory and fills the box
 * anew from the result.
 */
#include "app/editor_path_box.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/program_filter.h"
#include "platform/command_words.h"
#include "settings/editor_history.h"

namespace tavisto {

EditorPathBox::EditorPathBox(QWidget* parent) : QWidget(parent) {
  m_label = new QLabel(tr("利用するエディタのフルパス(&A)"), this);
  m_label->setObjectName("lblEditerPath");
  m_box = new QComboBox(this);
  m_box->setObjectName("cmbEditerPath");
  m_box->setEditable(true);
  // Without this, Return would add the typed text to the list by itself, past UpdateEditorHistory.
  m_box->setInsertPolicy(QComboBox::NoInsert);
  m_box->setToolTip(tr("メモ帳はファイル名だけでも可です"));
  m_box->setFixedWidth(345);
  m_label->setBuddy(m_box);
  m_browse = new QPushButton(tr("参照(&B)..."), this);
  m_browse->setObjectName("cmdBrowse");
  m_browse->setMinimumWidth(57);

  auto* row = new QHBoxLayout;
  row->addWidget(m_box);
  row->addWidget(m_browse);
  row->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(m_label);
  layout->addLayout(row);
  setTabOrder(m_box, m_browse);

  // The focus belongs to the box, not to the line edit inside it, so the box is told when the
  // user leaves it.
  m_box->installEventFilter(this);
  connect(m_browse, &QPushButton::clicked, this, [this] { browse(); });
  // activated comes only from the user's choice, so filling the box from code does not lead back
  // here.
  connect(m_box, &QComboBox::activated, this, [this](int) { bringPathToTop(); });
}

void EditorPathBox::setHistory(int capacity, const std::vector<std::string>& items) {
  m_capacity = capacity;
  QSignalBlocker block(m_box);
  m_box->clear();
  for (const std::string& item : items) m_box->addItem(QString::fromStdString(item));
  m_box->setCurrentIndex(m_box->count() > 0 ? 0 : -1);
}

std::vector<std::string> EditorPathBox::historyItems() const {
  std::vector<std::string> items;
  for (int i = 0; i < m_box->count(); ++i) items.push_back(m_box->itemText(i).toStdString());
  return items;
}

// The history items are UTF-8, but this gives the locale's bytes; under another encoding the two
// differ for a non-ASCII path.
std::string EditorPathBox::path() const { return m_box->currentText().toLocal8Bit().toStdString(); }

void EditorPathBox::bringPathToTop() {
  EditorHistory history;
  history.capacity = m_capacity;
  history.items = historyItems();
  // Read before clear(), which empties the edit line too.
  const QString current = m_box->currentText();
  UpdateEditorHistory(history, current.toStdString());

  QSignalBlocker block(m_box);
  m_box->clear();
  for (const std::string& item : history.items) m_box->addItem(QString::fromStdString(item));
  // The first item added to an empty box becomes current and shows its text, so the user's text is
  // put back last.
  m_box->setEditText(current);
}

bool EditorPathBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_box && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // The drop-down list or a menu takes the focus only for a while; rebuilding the items then
    // would change the list while the user is still at it.
    if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason) bringPathToTop();
  }
  return QWidget::eventFilter(watched, event);
}

void EditorPathBox::browse() {
  QFileDialog dialog(window());
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  const QStringList filters{tr("アプリケーション (*)"), tr("全てのファイル (*)")};
  dialog.setNameFilters(filters);
  // Linux programs have no extension: the first entry lists the folders and the files the
  // user may execute.
  auto* programs = new ProgramFilter(&dialog);
  dialog.setProxyModel(programs);
  connect(&dialog, &QFileDialog::filterSelected, programs,
          [programs, &filters](const QString& chosen) { programs->setProgramsOnly(chosen == filters.front()); });
  if (!m_lastChosen.isEmpty()) dialog.selectFile(m_lastChosen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // Kept unquoted, since the next selectFile needs the plain path; only the box gets the quoted
  // form.
  m_lastChosen = dialog.selectedFiles().front();
  // The editor path is split into words, so a chosen program whose path holds blanks is quoted.
  m_box->setEditText(QString::fromStdString(quoteCommandWord(m_lastChosen.toStdString())));
  bringPathToTop();
}

}  // namespace tavisto
