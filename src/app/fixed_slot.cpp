/*
 * Sizes its one child by hand on each resize and reports a height taken from the child's minimum.
 */
#include "app/fixed_slot.h"

#include <QResizeEvent>

namespace tavisto {

FixedSlot::FixedSlot(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content) {
  m_content->setParent(this);
  // With the Fixed policy, the height from sizeHint() is the exact one.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize FixedSlot::sizeHint() const { return {0, m_content->minimumHeight()}; }

QSize FixedSlot::minimumSizeHint() const { return sizeHint(); }

void FixedSlot::resizeEvent(QResizeEvent* event) {
  m_content->setGeometry(QRect(QPoint(0, 0), event->size()));
  QWidget::resizeEvent(event);
}

}  // namespace tavisto
