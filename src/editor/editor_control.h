#pragma once

#include <cstdint>

#include "platform/x11_windows.h"

namespace tavisto {

class EditorHost;
struct Workspace;

/// Runs the user's editor on the edit file and deals with it afterwards: the wait for its
/// end with the read-back, the automatic change and quit that follow; F7, which takes the
/// data at once and stops the wait; and the request to close the editor when the program
/// closes. Options are read through the workspace's window, and the run-state word in the
/// workspace, at the moment they are needed.
class EditorControl {
 public:
  static constexpr int kPollMilliseconds = 100;
  static constexpr int kReadyMilliseconds = 10000;
  static constexpr int kCloseMilliseconds = 1000;

  EditorControl(Workspace& workspace, EditorHost& host);

  /// The host from now on, such as a window that takes the place of another; each step reads
  /// it when it needs it.
  void setHost(EditorHost& host) { m_host = &host; }

  /// Starts the editor, waits until it shows its X11 window (at most kReadyMilliseconds,
  /// ending at once when it ends; in a Wayland session not at all) and then for its end, the
  /// window's events handled all along; then reads the edit file back and, as the options
  /// ask, runs the rename run and closes the window.
  /// A stop through the run-state word (above rsNoSave at a poll) ends the wait without a
  /// read-back. Raises Error when the editor cannot be started; errors of the read-back,
  /// the rename run and the close pass through.
  void RunEditorCycle();

  /// F7: reads the edit file back now and stops a running wait at its next poll. When the
  /// read-back raises, the wait goes on.
  void GetDataFromEditorClick();

  /// The editor-closing step of the window's close handling: with ConfigQuitEditorQuit on,
  /// asks the editor to close as a click on its close box or its own Quit command would,
  /// never with a signal. In this order: the editor window found last; else an X11 window
  /// that the latest started editor shows now (an X11 editor in a Wayland session); else that
  /// editor's own connection to the session bus. The latest editor counts only while it
  /// runs. The step ends at most kCloseMilliseconds after it began, the window's events
  /// handled while it waits for the bus; a close step started inside those events does
  /// nothing. Nothing when there is no editor to ask, or it offers none of these, and never
  /// for an editor run in a terminal (runsInTerminal), which the terminal's close would end
  /// without letting it ask about unsaved edits.
  void closeEditorWindow();

  /// The window of the latest editor whose window was found; 0 until one is. Never cleared.
  WindowId editorWindow() const { return m_editorWindow; }

 private:
  void afterEditorEnded();

  Workspace& m_workspace;
  EditorHost* m_host;  // never null
  WindowId m_editorWindow = 0;
  int m_editorWindowPid = 0;  // the process that owned m_editorWindow when it was found
  bool m_editorWindowInTerminal = false;  // m_editorWindow is a terminal's that runs the editor
  // The latest editor started; 0 once a wait has seen it end (its id may then name another
  // process). An editor whose wait stopped early keeps it, and its start tells it apart.
  int m_latestEditorPid = 0;
  std::uint64_t m_latestEditorStart = 0;
  bool m_latestEditorInTerminal = false;
  bool m_closingEditor = false;  // a close step is under way
};

}  // namespace tavisto
