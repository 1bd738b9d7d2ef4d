#pragma once

#include <cstdint>

namespace tavisto {

class ChildProcess;

/// An X11 window id; 0 for none.
using WindowId = std::uint32_t;

// Top-level windows are those in the root's _NET_CLIENT_LIST when a window manager
// publishes it, else the root's children and their children; a window belongs to the
// process whose id its _NET_WM_PID holds. Without an X display (no DISPLAY, or none that
// answers) no window is ever found and nothing is sent.

/// The first top-level window, mapped or not, of the process; 0 when there is none.
WindowId findProcessWindow(int pid);

/// Sleeps until the child has a top-level window, has ended, or the time has passed.
/// Returns whether a window was seen; returns false at once without an X display.
bool waitForProcessWindow(ChildProcess& child, int timeoutMilliseconds);

/// Asks the window to close as a click on its close box would: an ICCCM WM_DELETE_WINDOW
/// message when the window takes it, else _NET_CLOSE_WINDOW through the root for the window
/// manager. Never a signal, so the program may still ask whether to save. Sent only while
/// the window still belongs to pid: a window that has gone, or whose id now names another
/// program's window, is left alone. Does not wait for the close.
void requestWindowClose(WindowId window, int pid);

}  // namespace tavisto
