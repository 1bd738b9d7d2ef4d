#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/options.h"
#include "core/undo_files.h"
#include "core/undo_history.h"
#include "core/user_interface.h"

namespace tavisto {

/// A kept undo record as the user chooses among them.
struct UndoChoice {
  UndoRecord record;
  UndoSummary summary;
};

/// What the session needs of the window it is connected to: the controls' state, read at the
/// moment it is needed, and the boxes that put questions and errors to the user.
class SessionView {
 public:
  virtual ~SessionView() = default;

  /// Replaces the status line's text whole.
  virtual void showStatusText(std::string_view text) = 0;
  /// Shows the check's summary in its own field of the status bar (empty: none).
  virtual void showCheckSummary(std::string_view summary) = 0;
  /// Whether the option's item of the settings menu is ticked now.
  virtual bool isTicked(Option option) const = 0;
  /// The editor path as the user has it in the editor path box at this moment.
  virtual std::string editorPath() const = 0;
  /// Brings the current editor path to the top of the editor history.
  virtual void bringEditorPathToTop() = 0;
  /// Closes the window through its close handling; raises Error when the close handling
  /// fails (the window then stays open).
  virtual void closeWindow() = 0;
  /// Asks an OK/Cancel question in an application-modal box with the given default button;
  /// true for OK.
  virtual bool askOkCancel(std::string_view text, std::string_view caption, DefaultAnswer preselected) = 0;
  /// Shows the error box.
  virtual void showError(std::string_view message) = 0;
  /// Lets the user choose one of the kept undo records (newest first) in a modal box; its
  /// index, or -1 when the user cancels.
  virtual int chooseUndoRecord(const std::vector<UndoChoice>& choices) = 0;
};

}  // namespace tavisto
