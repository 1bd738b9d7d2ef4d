#pragma once

#include "platform/x11_windows.h"

namespace tavisto {

class EditorHost;
struct Workspace;

/// Runs the user's editor on the edit file and deals with it afterwards: the wait for its
/// end with the read-back, the automatic change and quit that follow; F7, which takes the
/// data at once and stops the wait; and the request to close the editor when the program
/// closes. Options and the run-state word are read through the workspace's window at the
/// moment they are needed.
class EditorControl {
 public:
  static constexpr int kPollMilliseconds = 100;
  static constexpr int kReadyMilliseconds = 10000;

  EditorControl(Workspace& workspace, EditorHost& host);

  /// Starts the editor, waits until it shows its window (at most kReadyMilliseconds, ending
  /// at once when it ends) and then for its end, the window's events handled all along; then
  /// reads the edit file back and, as the options ask, runs the rename run and closes the window.
  /// A stop through the run-state word (above rsNoSave at a poll) ends the wait without a
  /// read-back. Raises Error when the editor cannot be started; errors of the read-back,
  /// the rename run and the close pass through.
  void RunEditorCycle();

  /// F7: reads the edit file back now and stops a running wait at its next poll. When the
  /// read-back raises, the wait goes on.
  void GetDataFromEditorClick();

  /// The editor-closing step of the window's close handling: with ConfigQuitEditorQuit on,
  /// asks the editor's window to close. Nothing when no editor window was ever found.
  void closeEditorWindow();

  /// The window of the latest editor whose window was found; 0 until one is. Never cleared.
  WindowId editorWindow() const { return m_editorWindow; }

 private:
  void afterEditorEnded();

  Workspace& m_workspace;
  EditorHost& m_host;
  WindowId m_editorWindow = 0;
  int m_editorWindowPid = 0;  // the process that owned m_editorWindow when it was found
};

}  // namespace tavisto
