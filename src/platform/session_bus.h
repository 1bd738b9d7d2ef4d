#pragma once

#include <functional>

namespace tavisto {

/// Asks the program running as process pid to quit as its own Quit command does, over that
/// process's own connection to the session bus (DBUS_SESSION_BUS_ADDRESS, read at the call;
/// only a local "unix:" address is used). The connection is the bus name whose owner has
/// that process id; of the object paths it exports, the first with org.freedesktop.Application
/// gets ActivateAction("quit", [], {}), else the first with org.kde.KMainWindow gets
/// activateAction("file_quit"). Never a signal, so the program may still ask whether to save.
/// Gives up once timeoutMilliseconds have passed; the thread never blocks for long, and
/// between its looks at the bus runs betweenLooks when given (the window's events). Returns
/// whether a quit request was sent (accepted, or unanswered when the time ran out); false,
/// having sent nothing, without a bus, when the process has no connection or its connection
/// offers neither interface, and when the bus does not answer in time.
bool requestQuitOverSessionBus(int pid, int timeoutMilliseconds,
                               const std::function<void()>& betweenLooks = {});

}  // namespace tavisto
