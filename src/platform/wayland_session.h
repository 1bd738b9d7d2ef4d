#pragma once

namespace tavisto {

/// Whether the program runs in a Wayland session: WAYLAND_DISPLAY is set and not empty. Read
/// at each call, never kept.
bool inWaylandSession();

/// Whether a Wayland compositor answers at the socket that WAYLAND_DISPLAY names now (a name
/// in XDG_RUNTIME_DIR, or an absolute path): false without WAYLAND_DISPLAY.
bool waylandCompositorAnswers();

}  // namespace tavisto
