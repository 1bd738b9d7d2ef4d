#include "app/session.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include "app/entry_table_model.h"
#include "app/event_wait.h"
#include "app/rename_check_runner.h"
#include "app/session_window.h"
#include "core/edit_file.h"
#include "core/error.h"
#include "core/load_entries.h"
#include "core/rename_run.h"
#include "core/undo_files.h"
#include "core/undo_history.h"
#include "editor/editor_control.h"
#include "platform/program_folder.h"

namespace tavisto {

namespace {

// How often a command held back by a running step looks again.
constexpr int kStepRetryMs = 20;

// Counts a command as running for as long as it lives.
class CommandScope {
 public:
  explicit CommandScope(int& count) : m_count(count) { ++m_count; }
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;
  ~CommandScope() { --m_count; }

 private:
  int& m_count;
};

// While no window is connected: texts, reasons and boxes go nowhere, no option is ticked,
// every question is answered Cancel and the editor path is empty; events are still handled.
class NoWindow : public SessionWindow {
 public:
  void setStatusText(std::string_view) override {}
  void processEvents() override { QCoreApplication::processEvents(); }
  bool askOkCancel(std::string_view, std::string_view, DefaultAnswer) override { return false; }
  void showFailureReason(int, std::string_view) override {}
  void setBusyCursor(bool) override {}
  bool option(Option) const override { return false; }
  std::string currentEditorPath() const override { return {}; }
  void updateEditorHistory() override {}
  void closeMainWindow() override {}
  void handleEventsUntilReadable(int descriptor, int milliseconds) override {
    tavisto::handleEventsUntilReadable(descriptor, milliseconds);
  }
  void showCheckSummary(std::string_view) override {}
  void showError(std::string_view) override {}
  int chooseUndoRecord(const std::vector<UndoChoice>&) override { return -1; }
};

}  // namespace

Session::Session(std::string programFolder, QObject* parent)
    : QObject(parent),
      m_noWindow(std::make_unique<NoWindow>()),
      m_window(m_noWindow.get()),
      m_workspace{m_entries, *m_window, m_fileSystem, std::move(programFolder), currentFolder()},
      m_editor(std::make_unique<EditorControl>(m_workspace, *m_window)),
      m_model(std::make_unique<EntryTableModel>(m_entries)),
      m_checkRunner(std::make_unique<RenameCheckRunner>(m_workspace, [this] {
        // Nobody looks at a check while a command runs, without a window, or while it closes.
        return m_commandsRunning > 0 || m_window == m_noWindow.get() || m_workspace.runState != rsNormal;
      })) {
  for (int column = 1; column < kColumnCount; ++column) {
    m_entries.setCell(static_cast<Column>(column), 0, columnTitle(static_cast<Column>(column)));
  }
  // The program's own files are never renamed, wherever they are listed.
  m_workspace.ownFiles = {executableFilePath(), settingsFilePath()};
  // The rename run's question counts the rows of the check the window shows, made current
  // first: the list's changes are told, and the check is completed and shown.
  m_workspace.shownCheck = [this]() -> const RenameCheck* {
    if (m_window == m_noWindow.get()) return nullptr;
    if (m_model->refreshIsQueued()) m_model->refresh();
    return m_checkRunner->completeNow();
  };
  // The rename run walks the list's cells: while it runs, none is edited.
  m_model->holdEditsWhile([this] { return m_workspace.renameRunning; });
  connect(m_model.get(), &EntryTableModel::pathsChanged, m_checkRunner.get(), &RenameCheckRunner::restart);
  connect(m_model.get(), &EntryTableModel::marksChanged, m_checkRunner.get(), &RenameCheckRunner::clear);
  connect(m_checkRunner.get(), &RenameCheckRunner::checked, this, &Session::showCheck);
}

// The model lets go of the list before the list dies (members die in reverse order).
Session::~Session() = default;

void Session::setWindow(SessionWindow* window) {
  m_window = window != nullptr ? window : m_noWindow.get();
  m_workspace.ui = *m_window;
  m_editor->setHost(*m_window);
}

void Session::guarded(const std::function<void()>& command) {
  const CommandScope scope(m_commandsRunning);
  if (const auto failure = failureOf(command)) m_window->showError(*failure);
}

void Session::whenNoStepRuns(std::function<void()> command) {
  if (m_workspace.stepsRunning > 0) {
    ++m_commandsWaiting;
    QTimer::singleShot(kStepRetryMs, this, [this, command = std::move(command)]() mutable {
      --m_commandsWaiting;
      whenNoStepRuns(std::move(command));
    });
    return;
  }
  guarded(command);
}

void Session::newList() {
  whenNoStepRuns([this] { NewNormalClick(m_workspace); });
}

void Session::rename() {
  // F5 while a run goes (the automatic one too) asks for the run under way: a second one
  // after it would only find the files gone.
  if (m_workspace.renameRunning) return;
  whenNoStepRuns([this] { ExecuteRename(m_workspace); });
}

void Session::takeDataFromEditor() {
  whenNoStepRuns([this] { m_editor->GetDataFromEditorClick(); });
}

void Session::loadUndo() {
  whenNoStepRuns([this] { LoadUndoFiles(m_workspace); });
}

void Session::loadUndoHistory() {
  whenNoStepRuns([this] {
    std::vector<UndoChoice> choices;
    // A run stopped in the middle may have left its record half in place.
    trySettleInterruptedRun(m_workspace);
    for (UndoRecord& record : listUndoHistory(m_workspace)) {
      UndoSummary summary = summarizeUndoFiles(m_workspace, record);
      choices.push_back({std::move(record), std::move(summary)});
    }
    if (choices.empty()) {
      m_window->setStatusText(tr("以前のアンドゥファイルはありません").toStdString());
      return;
    }
    const int chosen = m_window->chooseUndoRecord(choices);
    if (chosen < 0 || chosen >= static_cast<int>(choices.size())) return;
    LoadUndoFiles(m_workspace, choices[static_cast<std::size_t>(chosen)].record);
  });
}

void Session::runCommandLineCycle(const std::vector<std::string>& paths) {
  const CommandScope scope(m_commandsRunning);
  LoadEntries(m_workspace, paths, LoadSource::CommandLine);
  WriteEditFile(m_workspace, LoadSource::CommandLine);
  m_editor->RunEditorCycle();
}

void Session::dropPaths(std::vector<std::string> paths) {
  // The dragging program is released at once; the cycle runs from the event loop.
  QMetaObject::invokeMethod(
      this,
      [this, paths = std::move(paths)] {
        whenNoStepRuns([this, paths] {
          LoadEntries(m_workspace, paths, LoadSource::Drop);
          WriteEditFile(m_workspace, LoadSource::Drop);
          m_editor->RunEditorCycle();
        });
      },
      Qt::QueuedConnection);
}

int Session::nextProblemRow(int row) const {
  const RenameCheck* check = m_checkRunner->check();
  return check != nullptr ? check->nextProblem(row) : 0;
}

void Session::recheck() { m_checkRunner->restart(); }

bool Session::checkIsSettled() const { return !m_model->refreshIsQueued() && !m_checkRunner->isPending(); }

void Session::showCheck() {
  std::shared_ptr<const RenameCheck> check = m_checkRunner->sharedCheck();
  std::string summary;
  if (check != nullptr) {
    const RenameCheck::Counts& counts = check->counts();
    summary = tr("変更予定=%1 問題=%2 変更無し=%3")
                  .arg(counts.moves)
                  .arg(counts.problems)
                  .arg(counts.unchanged)
                  .toStdString();
    if (!check->isComplete()) summary += tr(" (確認中...)").toStdString();
  }
  m_model->setCheck(std::move(check));
  m_window->showCheckSummary(summary);
}

void Session::closeEditorWindow() { m_editor->closeEditorWindow(); }

}  // namespace tavisto
