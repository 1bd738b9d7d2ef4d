#pragma once

#include <string>

namespace tavisto {

/// What the editor cycle needs of the main window beyond the UserInterface.
class EditorHost {
 public:
  virtual ~EditorHost() = default;

  /// The editor path as the user has it in the editor path box at this moment.
  virtual std::string currentEditorPath() const = 0;
  /// Brings the current editor path to the top of the editor history.
  virtual void updateEditorHistory() = 0;
  /// Closes the main window through its close handling, as every other close does (which
  /// saves the settings when the run-state word is rsNormal, asks the editor to close and
  /// sets rsClosing). Its errors pass to the caller.
  virtual void closeMainWindow() = 0;
  /// Handles the window's events as they come, so that keys and accessibility requests are
  /// answered at once, until the descriptor becomes readable (the editor has ended) or the
  /// time is up; a descriptor of -1 waits the whole time.
  virtual void handleEventsUntilReadable(int descriptor, int milliseconds) = 0;
};

}  // namespace tavisto
