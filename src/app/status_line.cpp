#include "app/status_line.h"

namespace tavisto {

namespace {
constexpr int kMinimumRepaintMs = 16;
}

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  m_pending.setSingleShot(true);
  connect(&m_pending, &QTimer::timeout, this, &StatusLine::showPending);
}

void StatusLine::setStatusText(const QString& text) {
  m_text = text;
  if (!m_sinceShown.isValid() || m_sinceShown.elapsed() >= kMinimumRepaintMs) {
    showPending();
    return;
  }
  if (!m_pending.isActive()) m_pending.start(kMinimumRepaintMs);
}

void StatusLine::showPending() {
  m_pending.stop();
  setText(m_text);
  m_sinceShown.start();
}

}  // namespace tavisto
