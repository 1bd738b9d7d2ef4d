#include "app/rename_check_runner.h"

#include <QElapsedTimer>

#include "core/entry_list.h"
#include "core/workspace.h"

namespace tavisto {

namespace {

// A slice of the disk look-ups ends after this long, so that the window answers at once.
constexpr qint64 kSliceMs = 20;
// Rows looked at between two reads of the clock.
constexpr int kRowsPerRead = 256;
// How often a check held back by a running command looks again.
constexpr int kBusyRetryMs = 50;

}  // namespace

RenameCheckRunner::RenameCheckRunner(Workspace& workspace, std::function<bool()> busy, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_busy(std::move(busy)) {
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, &RenameCheckRunner::step);
}

RenameCheckRunner::~RenameCheckRunner() = default;

void RenameCheckRunner::restart() {
  m_check.reset();
  m_probe.reset();
  m_wanted = true;
  m_timer.start(0);
}

void RenameCheckRunner::clear() {
  m_timer.stop();
  m_wanted = false;
  m_probe.reset();
  const bool had = m_check != nullptr;
  m_check.reset();
  if (had) emit checked();
}

const RenameCheck* RenameCheckRunner::completeNow() {
  m_timer.stop();
  m_wanted = false;
  if (m_workspace.entries.holdsNoEntry()) {
    m_check.reset();
    m_probe.reset();
    emit checked();
    return nullptr;
  }
  if (m_check == nullptr) {
    m_check = std::make_shared<PlanCheck>(m_workspace);
  }
  if (!m_check->check.isComplete()) {
    if (m_probe == nullptr) m_probe = m_workspace.fs.openPathProbe();
    m_check->check.completeOnDisk(*m_probe);
  }
  m_probe.reset();
  emit checked();
  return &m_check->check;
}

void RenameCheckRunner::step() {
  if (m_busy() || m_workspace.stepsRunning > 0) {
    m_timer.start(kBusyRetryMs);
    return;
  }
  if (!m_wanted) return;
  if (m_workspace.entries.holdsNoEntry()) {
    // A new list's blank row is no entry: there is nothing to check, and no check is shown.
    m_wanted = false;
    emit checked();
    return;
  }
  if (m_check == nullptr) {
    m_check = std::make_shared<PlanCheck>(m_workspace);
    m_probe = m_workspace.fs.openPathProbe();
    emit checked();
    if (!m_check->check.isComplete()) m_timer.start(0);
    return;
  }
  // The look-ups go in slices of a few milliseconds; the classification with what they found
  // takes a slice of its own.
  if (!m_check->check.hasLookedAtEverything()) {
    QElapsedTimer clock;
    clock.start();
    while (!m_check->check.hasLookedAtEverything() && clock.elapsed() < kSliceMs) {
      m_check->check.lookOnDisk(*m_probe, kRowsPerRead);
    }
    m_timer.start(0);
    return;
  }
  m_check->check.lookOnDisk(*m_probe, kRowsPerRead);
  m_probe.reset();
  m_wanted = false;
  emit checked();
}

}  // namespace tavisto
