#pragma once

namespace tavisto {

class MainWindow;
class Session;

/// Connects a window to the session behind it: the session reads the window's controls and
/// shows its texts and boxes there, the window's commands and drops run in the session, and
/// the window's close handling uses the session's run-state word and editor. The session must
/// outlive the window.
void connectSession(Session& session, MainWindow& window);

}  // namespace tavisto
