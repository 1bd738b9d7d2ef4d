#pragma once

namespace tavisto {

class MainWindow;
class Session;

/// Connects a window to the session behind it: the core, the editor cycle and the session's
/// commands reach the window directly, the window's commands and drops run in the session, and
/// the window's close handling uses the session's run-state word and editor. The session must
/// outlive the window.
void connectSession(Session& session, MainWindow& window);

}  // namespace tavisto
