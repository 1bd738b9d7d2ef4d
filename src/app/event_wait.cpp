/*
 * Blocks the caller in a nested event loop that a one-shot timer or a readable descriptor quits,
 * whichever comes first.
 */
#include "app/event_wait.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <optional>

namespace tavisto {

void handleEventsUntilReadable(int descriptor, int milliseconds) {
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  // Stays empty for a negative descriptor, which leaves the timer to end the wait.
  std::optional<QSocketNotifier> ready;
  if (descriptor >= 0) {
    ready.emplace(static_cast<qintptr>(descriptor), QSocketNotifier::Read);
    QObject::connect(&*ready, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
  }
  timer.start(milliseconds);
  loop.exec();
}

}  // namespace tavisto
