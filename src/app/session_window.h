#pragma once

#include <string_view>
#include <vector>

#include "core/undo_files.h"
#include "core/undo_history.h"
#include "core/user_interface.h"
#include "editor/editor_host.h"

namespace tavisto {

/// A kept undo record as the user chooses among them.
struct UndoChoice {
  UndoRecord record;
  UndoSummary summary;
};

/// The window a session is connected to, as the core, the editor cycle and the session reach
/// it: the core's UserInterface and the editor cycle's EditorHost, implemented by the window
/// itself, and what the session's own commands show. Its controls' state is read at the
/// moment it is needed.
class SessionWindow : public UserInterface, public EditorHost {
 public:
  /// Shows the check's summary in its own field of the status bar (empty: none).
  virtual void showCheckSummary(std::string_view summary) = 0;
  /// Shows the error box.
  virtual void showError(std::string_view message) = 0;
  /// Lets the user choose one of the kept undo records (newest first) in a modal box; its
  /// index, or -1 when the user cancels.
  virtual int chooseUndoRecord(const std::vector<UndoChoice>& choices) = 0;
};

}  // namespace tavisto
