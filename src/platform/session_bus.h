#pragma once

#include <functional>

namespace tavisto {

/// Asks the program running as process pid to quit as its own Quit command does, over that
/// process's own connection to the session bus (DBUS_SESSION_BUS_ADDRESS, read at the call,
/// else the user's socket "bus" in XDG_RUNTIME_DIR; only a local "unix:" address is used). The connection is the bus name whose owner has
/// that process id. Of the objects it exports (found through introspection), those with
/// org.freedesktop.Application get ActivateAction("quit", [], {}) in turn until one takes it;
/// when none does, or the process's connections are still on the bus a moment after one did
/// (kate takes that request and does nothing), those with org.kde.KMainWindow get
/// activateAction("file_quit") until one answers true. Never a signal, so the program may
/// still ask whether to save.
/// Gives up once timeoutMilliseconds have passed; the thread never blocks for long, and
/// between its looks at the bus runs betweenLooks when given (the window's events). Returns
/// whether a quit request was taken (or was still unanswered when the time ran out); false
/// without a bus, when the process has no connection, when its connection offers neither
/// interface or refuses every request, and when the time ran out before a request was sent.
bool requestQuitOverSessionBus(int pid, int timeoutMilliseconds,
                               const std::function<void()>& betweenLooks = {});

}  // namespace tavisto
