#include "app/window_bounds.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace tavisto {

namespace {

bool isNormalState(const QWidget& window) {
  return (window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

// Whether the platform lets the program place its window and tells where it is.
bool positionsCount() { return QGuiApplication::platformName() != QLatin1String("wayland"); }

}  // namespace

WindowBounds::WindowBounds(QWidget& window) : QObject(&window), m_window(window) {
  m_window.installEventFilter(this);
  m_settle.setSingleShot(true);
  m_settle.setInterval(kSettleMs);
  connect(&m_settle, &QTimer::timeout, this, &WindowBounds::takeSettled);
}

void WindowBounds::place(const QRect& outer, std::function<void()> whenSized) {
  m_normal = outer;
  m_partHeight = -1;
  m_sized = false;
  m_settle.stop();
  m_whenSized = std::move(whenSized);
  if (positionsCount()) m_window.move(outer.topLeft());
  m_window.resize(outer.size());
}

void WindowBounds::shown() {
  const bool framed = m_window.frameGeometry().size() != m_window.geometry().size();
  if (!m_sized && framed && m_window.isVisible() && isNormalState(m_window)) return giveStoredSize();
  update();
}

QRect WindowBounds::normalBounds() const {
  return m_sized && isShownNormal() ? outerNow() : m_normal;
}

QRect WindowBounds::outerNow() const {
  const QRect frame = m_window.frameGeometry();
  return positionsCount() ? frame : QRect(m_normal.topLeft(), frame.size());
}

void WindowBounds::keepNormalHeight(QWidget& part) {
  m_part = &part;
  m_part->installEventFilter(this);
}

int WindowBounds::normalPartHeight() const {
  if (m_part.isNull()) return 0;
  return m_partHeight < 0 || (m_sized && isShownNormal()) ? m_part->height() : m_partHeight;
}

bool WindowBounds::isShownNormal() const {
  const QWindow* handle = m_window.windowHandle();
  return m_window.isVisible() && isNormalState(m_window) && handle != nullptr && handle->isExposed();
}

bool WindowBounds::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &m_window) {
    switch (event->type()) {
      case QEvent::Show:
        // The native window exists from here on; its exposure tells when it is on the screen.
        if (!m_watchingHandle && m_window.windowHandle() != nullptr) {
          m_window.windowHandle()->installEventFilter(this);
          m_watchingHandle = true;
        }
        break;
      case QEvent::Move:
      case QEvent::Resize:
        update();
        break;
      case QEvent::WindowStateChange:
        // What moved the window just before was the new state's doing, not the user's.
        m_settle.stop();
        break;
      default:
        break;
    }
  } else if (watched == m_part) {
    if (event->type() == QEvent::Resize && m_sized && isShownNormal()) m_settle.start();
  } else if (event->type() == QEvent::Expose) {
    noteShownAgain();
    update();
  }
  return false;
}

void WindowBounds::noteShownAgain() {
  const QWindow* handle = m_window.windowHandle();
  if (handle == nullptr) return;
  const bool minimised = (m_window.windowState() & Qt::WindowMinimized) != 0;
  if (!handle->isExposed()) {
    m_hiddenWhileMinimised = m_hiddenWhileMinimised || minimised;
    return;
  }
  // Shown again while the window still takes itself for minimised: the window manager's
  // change of state was read only after it had been undone, so the state never changed back.
  if (std::exchange(m_hiddenWhileMinimised, false) && minimised) {
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
  }
}

void WindowBounds::update() {
  if (!isShownNormal()) return;
  if (m_sized) {
    m_settle.start();
    return;
  }
  // On the screen in the normal state, the window manager has framed the window (or there
  // is no frame): the frame's size is known now.
  giveStoredSize();
}

void WindowBounds::takeSettled() {
  if (!m_sized || !isShownNormal()) return;
  m_normal = outerNow();
  if (!m_part.isNull()) m_partHeight = m_part->height();
}

void WindowBounds::giveStoredSize() {
  m_sized = true;
  const QRect frame = m_window.frameGeometry();
  const QRect inner = m_window.geometry();
  const QSize size(m_normal.width() - (frame.width() - inner.width()),
                   m_normal.height() - (frame.height() - inner.height()));
  if (positionsCount() && frame.topLeft() != m_normal.topLeft()) m_window.move(m_normal.topLeft());
  if (inner.size() != size) m_window.resize(size);
  if (m_whenSized) m_whenSized();
  // The part's height as the layout was just put back is its normal one until a later one
  // holds still: the window may change its state at once.
  if (!m_part.isNull() && m_partHeight < 0) m_partHeight = m_part->height();
}

}  // namespace tavisto
