#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/close_host.h"
#include "core/entry_list.h"
#include "core/workspace.h"
#include "platform/real_file_system.h"

namespace tavisto {

class EditorControl;
class EntryTableModel;
class RenameCheckRunner;
class SessionWindow;

/// One editing session: the entry list and the table model over it, the file system, the
/// workspace with the run-state word, and the editor control. The core and the editor cycle
/// reach the window the session is connected to directly, as their UserInterface and
/// EditorHost, so that its commands run with a fake window in tests. Every command catches
/// its error at its edge and shows it in the error box.
class Session : public QObject, public CloseHost {
  Q_OBJECT

 public:
  /// An empty list with its column titles and first row number; the edit and undo files live
  /// in programFolder (with its trailing '/'), and relative paths are taken in the process's
  /// current folder.
  explicit Session(std::string programFolder, QObject* parent = nullptr);
  ~Session() override;

  /// The window the core, the editor cycle and the commands reach from now on; null for none,
  /// after which texts go nowhere, every option reads as off and every question as Cancel. It
  /// changes between steps, never while one runs.
  void setWindow(SessionWindow* window);
  /// The window as the core and the editor cycle reach it now: the one set, else the stand-in.
  SessionWindow& window() { return *m_window; }

  EntryList& entries() { return m_entries; }
  Workspace& workspace() { return m_workspace; }
  EntryTableModel& model() { return *m_model; }

  // The commands of the menus and keys. Each waits for a running step to end and shows its
  // error in the error box; rename() during a rename run does nothing.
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
  /// How many commands wait in whenNoStepRuns for a step to end.
  int commandsWaiting() const { return m_commandsWaiting; }

  // CloseHost
  int runState() const override { return m_workspace.runState; }
  void setRunState(int state) override { m_workspace.runState = state; }
  void closeEditorWindow() override;

 private:
  void showCheck();

  std::unique_ptr<SessionWindow> m_noWindow;  // the stand-in while no window is connected
  SessionWindow* m_window;                    // never null
  EntryList m_entries;
  RealFileSystem m_fileSystem;
  Workspace m_workspace;
  std::unique_ptr<EditorControl> m_editor;
  std::unique_ptr<EntryTableModel> m_model;
  std::unique_ptr<RenameCheckRunner> m_checkRunner;
  int m_commandsRunning = 0;  // commands (and the command-line cycle) under way, nested
  int m_commandsWaiting = 0;  // commands held back by a running step
};

}  // namespace tavisto
