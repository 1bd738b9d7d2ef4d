#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace tavisto {

/// The editor path box: its label, the editable box over the editor history (most recent
/// first, item 0 the current path) and the browse button. Choosing an item, leaving the box or
/// browsing to a program brings the box's text to the top of the history.
class EditorPathBox : public QWidget {
  Q_OBJECT

 public:
  explicit EditorPathBox(QWidget* parent);

  /// Replaces the history whole, without bringing anything to the top; item 0 becomes the
  /// box's text, or none when the list is empty. The capacity bounds it when a path is added.
  void setHistory(int capacity, const std::vector<std::string>& items);
  int historyCapacity() const { return m_capacity; }
  /// The history's items as listed, most recent first.
  std::vector<std::string> historyItems() const;

  /// The box's text in the local 8-bit encoding, as the editor command takes it.
  std::string path() const;
  /// Puts the box's text at the top of the history as UpdateEditorHistory does; the text stays.
  void bringPathToTop();

  QComboBox* comboBox() const { return m_box; }
  QPushButton* browseButton() const { return m_browse; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Lets the user choose a program; a chosen one becomes the box's text (quoted as a command
  /// word) and comes to the top. Cancelling changes nothing.
  void browse();

  int m_capacity = 10;
  QString m_lastChosen;
  QLabel* m_label = nullptr;
  QComboBox* m_box = nullptr;
  QPushButton* m_browse = nullptr;
};

}  // namespace tavisto
