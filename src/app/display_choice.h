#pragma once

namespace tavisto {

/// Makes sure, before the window's application starts, that its platform finds a display:
/// Qt aborts the process when none answers. Where WAYLAND_DISPLAY names no compositor that
/// answers and the X display does, the window goes to X11. False when no display can show the
/// window; true when one can, or when QT_QPA_PLATFORM names a platform that needs none
/// (offscreen, minimal).
bool chooseDisplay();

}  // namespace tavisto
