#pragma once

#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

namespace tavisto {

/// Calls back at every event of one type that reaches the object it watches, and counts them.
class EventWatcher : public QObject {
 public:
  EventWatcher(QObject* watched, QEvent::Type type, std::function<void()> seen = {})
      : m_type(type), m_seen(std::move(seen)) {
    watched->installEventFilter(this);
  }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != m_type) return false;
    ++count;
    if (m_seen) m_seen();
    return false;
  }

 private:
  QEvent::Type m_type;
  std::function<void()> m_seen;
};

}  // namespace tavisto
