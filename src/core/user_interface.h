#pragma once

#include <string_view>

#include "core/options.h"

namespace tavisto {

/// The button of an OK/Cancel question that Enter presses.
enum class DefaultAnswer { Ok, Cancel };

/// What the core needs of the main window. The window owns the state behind it (the status
/// line, the option ticks); the core reads it at the moment it needs it.
class UserInterface {
 public:
  virtual ~UserInterface() = default;

  /// Replaces the status line's text whole.
  virtual void setStatusText(std::string_view text) = 0;
  /// Handles the pending window events; any handler of the window may run inside.
  virtual void processEvents() = 0;
  /// Asks an OK/Cancel question in an application-modal box whose default button (the one
  /// Enter presses) is preselected; Esc and the close box answer Cancel. True for OK.
  virtual bool askOkCancel(std::string_view text, std::string_view caption, DefaultAnswer preselected) = 0;
  /// Tells why a row's move failed, right after its mark was written; the reason belongs to
  /// the row's mark and goes when the mark is replaced.
  virtual void showFailureReason(int row, std::string_view reason) = 0;
  /// Shows the busy (hourglass) cursor or the default cursor.
  virtual void setBusyCursor(bool busy) = 0;
  /// Whether the option is ticked now.
  virtual bool option(Option option) const = 0;
};

}  // namespace tavisto
