#include "app/display_choice.h"

#include <QByteArray>
#include <QtGlobal>

#include "platform/wayland_session.h"
#include "platform/x11_windows.h"

namespace tavisto {

bool chooseDisplay() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const bool asksWayland = platform.startsWith("wayland");
  const bool asksX11 = platform.startsWith("xcb");
  if (!platform.isEmpty() && !asksWayland && !asksX11) return true;
  if (!asksX11 && waylandCompositorAnswers()) return true;
  if (!asksWayland && x11DisplayAnswers()) {
    // Qt would try the silent compositor first; with nothing else named it tries X11 anyway.
    if (inWaylandSession()) qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
  }
  return false;
}

}  // namespace tavisto
