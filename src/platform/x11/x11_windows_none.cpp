#include "platform/x11_windows.h"

// Built without X11: there are no windows to find or close.

namespace tavisto {

bool x11DisplayAnswers() { return false; }

WindowId findProcessWindow(int) { return 0; }

bool waitForProcessWindow(ChildProcess&, int, const std::function<void()>&) { return false; }

bool requestWindowClose(WindowId, int) { return false; }

void requestWindowActivation(WindowId) {}

void endStartupNotification(const std::string&) {}

}  // namespace tavisto
