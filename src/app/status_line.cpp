#include "app/status_line.h"

#include "app/utf8_text.h"

namespace tavisto {

namespace {
constexpr qint64 kMinimumRepaintMs = 16;
}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  // A long text (the start text is one) takes a second line rather than being cut.
  setWordWrap(true);
  setMinimumHeight(2 * fontMetrics().lineSpacing());
  // It paints its whole background, so a new text repaints the line alone, not what is behind.
  setAutoFillBackground(true);
  m_pending.setSingleShot(true);
  m_pending.setTimerType(Qt::PreciseTimer);
  connect(&m_pending, &QTimer::timeout, this, &StatusLine::showPending);
}

void StatusLine::setStatusText(std::string_view utf8) {
  m_text.assign(utf8);
  // While a text waits to be shown, a newer one only replaces it: no clock, no decoding.
  if (m_pending.isActive()) return;
  const qint64 since = m_sinceShown.isValid() ? m_sinceShown.elapsed() : kMinimumRepaintMs;
  if (since >= kMinimumRepaintMs) {
    showPending();
    return;
  }
  m_pending.start(static_cast<int>(kMinimumRepaintMs - since));
}

QString StatusLine::statusText() const { return fromUtf8Text(m_text); }

void StatusLine::showPending() {
  m_pending.stop();
  setText(fromUtf8Text(m_text));
  m_sinceShown.start();
}

}  // namespace tavisto
