#pragma once

namespace tavisto {

/// Whether the program runs in a Wayland session: WAYLAND_DISPLAY is set and not empty. Read
/// at each call, never kept.
bool inWaylandSession();

}  // namespace tavisto
