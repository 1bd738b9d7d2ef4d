// Linked into a start-up probe: ends the program once its first window has been painted and
// the event loop has nothing left to do, so that the process's run time is its start-up to a
// shown, idle window (plus the exit, which every probe has alike).
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class QuitWhenShown : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
      qApp->removeEventFilter(this);
      // A zero timer runs once the events that the first paint left are handled.
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }
    return false;
  }
};

void installQuitWhenShown() { qApp->installEventFilter(new QuitWhenShown); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installQuitWhenShown)
