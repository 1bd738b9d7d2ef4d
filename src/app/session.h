#pragma once

#include <QObject>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/close_host.h"
#include "core/entry_list.h"
#include "core/user_interface.h"
#include "core/workspace.h"
#include "editor/editor_host.h"
#include "platform/real_file_system.h"

namespace tavisto {

class EditorControl;
class EntryTableModel;
class RenameCheckRunner;
class SessionView;

/// One editing session: the entry list and the table model over it, the file system, the
/// workspace, the editor control and the run-state word. It is the core's window and the
/// editor cycle's host, and reaches the real window only through a SessionView, so that its
/// commands run without one in tests. Every command catches its error at its edge and shows
/// it in the error box.
class Session : public QObject, public UserInterface, public EditorHost, public CloseHost {
  Q_OBJECT

 public:
  /// An empty list with its column titles and first row number; the edit and undo files live
  /// in programFolder (with its trailing '/'), and relative paths are taken in the process's
  /// current folder.
  explicit Session(std::string programFolder, QObject* parent = nullptr);
  ~Session() override;

  /// The window the session reads its controls from and shows its texts and boxes in; until
  /// one is set, texts go nowhere, every option reads as off and every question as Cancel.
  void setView(SessionView* view) { m_view = view; }

  EntryList& entries() { return m_entries; }
  Workspace& workspace() { return m_workspace; }
  EntryTableModel& model() { return *m_model; }

  // The commands of the menus and keys. Each waits for a running step to end and shows its
  // error in the error box.
  void newList();
  void rename();
  void takeDataFromEditor();
  void loadUndo();
  /// Lists the kept undo records, lets the user choose one and loads it as loadUndo() loads
  /// the latest.
  void loadUndoHistory();
  /// The next row after `row` that the check expects to fail (from the top again after the
  /// last); 0 when the check knows of none.
  int nextProblemRow(int row) const;
  /// The folder option changed: the check starts anew.
  void recheck();
  /// Whether the check shown is the last word on the list as it is: no change waits to be
  /// told of and no check is under way.
  bool checkIsSettled() const;

  /// The command-line editing cycle; its errors pass to the caller.
  void runCommandLineCycle(const std::vector<std::string>& paths);
  /// Dropped paths: the editing cycle runs once the drop event has returned.
  void dropPaths(std::vector<std::string> paths);

  /// Runs a command and shows its error in the error box.
  void guarded(const std::function<void()>& command);
  /// Runs a command that changes the list or the program's files once no step that handles
  /// events between its items is running, so that it never works on a half-done list or file.
  void whenNoStepRuns(std::function<void()> command);

  // UserInterface
  void setStatusText(std::string_view text) override;
  void processEvents() override;
  bool askOkCancel(std::string_view text, std::string_view caption, DefaultAnswer preselected) override;
  void showFailureReason(int row, std::string_view reason) override;
  void setBusyCursor(bool busy) override;
  bool option(Option option) const override;
  int runState() const override { return m_runState; }
  void setRunState(int state) override { m_runState = state; }

  // EditorHost
  std::string currentEditorPath() const override;
  void updateEditorHistory() override;
  void closeMainWindow() override;

  // CloseHost
  void closeEditorWindow() override;

 private:
  EntryList m_entries;
  RealFileSystem m_fileSystem;
  Workspace m_workspace;
  std::unique_ptr<EditorControl> m_editor;
  std::unique_ptr<EntryTableModel> m_model;
  std::unique_ptr<RenameCheckRunner> m_checkRunner;
  SessionView* m_view = nullptr;
  int m_commandsRunning = 0;  // commands (and the command-line cycle) under way, nested

  int m_runState = rsNormal;
  int m_busyDepth = 0;
  void showCheck();

  long long m_lastEventsProcessed = std::numeric_limits<long long>::min() / 2;
};

}  // namespace tavisto
