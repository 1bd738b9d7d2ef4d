#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

namespace tavisto {

/// The status line: one text that each new text replaces whole. A long step sets a text per
/// item; repainting each would cost more than the step, so the label is updated at most about
/// 60 times a second, and the last text set is always shown in the end.
class StatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);

  void setStatusText(const QString& text);
  /// The last text set, shown or not yet.
  const QString& statusText() const { return m_text; }

 private:
  void showPending();

  QString m_text;
  QElapsedTimer m_sinceShown;
  QTimer m_pending;
};

}  // namespace tavisto
