#pragma once

namespace tavisto {

/// What the window's close handling needs of the session behind it: the run-state word and
/// the request to close the editor.
class CloseHost {
 public:
  virtual ~CloseHost() = default;

  virtual int runState() const = 0;
  virtual void setRunState(int state) = 0;
  /// The editor-closing step of the close handling; never fails. It may handle the window's
  /// events for up to a second while it waits for the editor's answer on the session bus.
  virtual void closeEditorWindow() = 0;
};

}  // namespace tavisto
