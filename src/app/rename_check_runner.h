#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/file_system.h"
#include "core/rename_check.h"
#include "core/rename_plan.h"

namespace tavisto {

struct Workspace;

/// Keeps the check of the list's rename plan up to date while nobody waits for the window:
/// a change of the list starts it anew once no command runs; the part from the list alone is
/// done at once, the disk is looked at in slices between which the window handles its events.
/// A rename run drops the check (its marks tell what happened) until the list changes again.
class RenameCheckRunner : public QObject {
  Q_OBJECT

 public:
  /// `busy` tells whether a command runs now; the check waits for it to end.
  RenameCheckRunner(Workspace& workspace, std::function<bool()> busy, QObject* parent = nullptr);
  ~RenameCheckRunner() override;

  /// The list or the folder option changed: the check starts anew.
  void restart();
  /// Drops the check.
  void clear();
  /// Brings the check up to the list as it is now, completes it with the disk at once and tells
  /// of it (checked()); a complete check of the same list is kept as it is. Null when the list
  /// holds no entry. The caller has the list's changes told first.
  const RenameCheck* completeNow();

  /// Whether a check is wanted and not yet complete.
  bool isPending() const { return m_wanted; }

  /// The check as far as it got; null when there is none.
  const RenameCheck* check() const { return m_check ? &m_check->check : nullptr; }
  /// The same check, kept alive for as long as its holder shows it, also after the runner has
  /// dropped it or started anew; null when there is none.
  std::shared_ptr<const RenameCheck> sharedCheck() const {
    return m_check ? std::shared_ptr<const RenameCheck>(m_check, &m_check->check) : nullptr;
  }

 signals:
  /// The check's kinds changed: made from the list, completed, or dropped.
  void checked();

 private:
  void step();

  Workspace& m_workspace;
  std::function<bool()> m_busy;
  QTimer m_timer;
  bool m_wanted = false;
  // A check together with the plan it reads, which it refers to.
  struct PlanCheck {
    explicit PlanCheck(const Workspace& workspace) : plan(workspace), check(plan) {}
    RenamePlan plan;
    RenameCheck check;
  };
  std::shared_ptr<PlanCheck> m_check;
  std::unique_ptr<PathProbe> m_probe;
};

}  // namespace tavisto
