#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tavisto {

class ChildProcess;

/// An X11 window id; 0 for none.
using WindowId = std::uint32_t;

// Top-level windows are those in the root's _NET_CLIENT_LIST when a window manager
// publishes it, else the root's children and their children; a window belongs to the
// process whose id its _NET_WM_PID holds. Without an X display (no DISPLAY, or none that
// answers) no window is ever found and nothing is sent.

/// Whether the X display that DISPLAY names answers a connection now: false without DISPLAY,
/// and always false when built without X11.
bool x11DisplayAnswers();

/// The top-level window of the process that the user sees and closes: of its windows, the
/// first that is viewable (mapped, and its parents too) and takes WM_DELETE_WINDOW, else the
/// first viewable one, else the first that takes WM_DELETE_WINDOW, else the first. Toolkits
/// also make hidden windows with the pid (a client leader, which may take WM_DELETE_WINDOW
/// and ignore it), which this passes over. 0 when the process has no window.
WindowId findProcessWindow(int pid);

/// Waits until the child has a viewable top-level window, has ended, or the time has passed.
/// It looks every 50 ms; between looks the thread sleeps on the child, waking at once when
/// it ends, and then runs betweenLooks when given (the window's event handling). Returns
/// whether a viewable window was seen; returns false at once without an X display.
bool waitForProcessWindow(ChildProcess& child, int timeoutMilliseconds,
                          const std::function<void()>& betweenLooks = {});

/// Asks the window to close as a click on its close box would: an ICCCM WM_DELETE_WINDOW
/// message when the window takes it, else _NET_CLOSE_WINDOW through the root for the window
/// manager. Never a signal, so the program may still ask whether to save. Sent only while
/// the window still belongs to pid: a window that has gone, or whose id now names another
/// program's window, is left alone. Does not wait for the close. Returns whether the request
/// was sent.
bool requestWindowClose(WindowId window, int pid);

/// Asks the window manager to bring the window to the front with the input focus, shown again
/// if it was minimised, as a taskbar or pager asks: a _NET_ACTIVE_WINDOW message through the
/// root. Without an X display, or a window manager that takes the message, nothing happens.
/// Does not wait for the change.
void requestWindowActivation(WindowId window);

/// Tells the launcher that the start it announced with the startup id (DESKTOP_STARTUP_ID) is
/// over, as a process that ends without a window of its own must, or the launcher shows it as
/// starting until it gives up: a "remove" message of the startup notification protocol through
/// the root. Without an X display, or with an empty id, nothing is sent.
void endStartupNotification(const std::string& startupId);

}  // namespace tavisto
