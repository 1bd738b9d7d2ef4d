#pragma once

#include <QSize>
#include <QWidget>

namespace tavisto {

/// Holds one widget that fills it, outside any layout, so that a change of that widget's size
/// hint (a label's new text) costs no new layout of the window: only the widget repaints. The
/// slot asks its layout for the widget's minimum height and any width.
class FixedSlot : public QWidget {
 public:
  /// Takes content as its child.
  explicit FixedSlot(QWidget* content, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* m_content;
};

}  // namespace tavisto
