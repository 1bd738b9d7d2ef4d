#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <string>
#include <string_view>

namespace tavisto {

/// The status line: one text that each new text replaces whole. A long step sets a text per
/// item; repainting each would cost more than the step, so the label is updated at most about
/// 60 times a second, and the last text set is always shown in the end. The texts come as
/// UTF-8 bytes and are kept as such: only a text that is shown is decoded.
class StatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);

  void setStatusText(std::string_view utf8);
  /// The last text set, shown or not yet.
  QString statusText() const;

 private:
  void showPending();

  std::string m_text;
  QElapsedTimer m_sinceShown;
  QTimer m_pending;
};

}  // namespace tavisto
