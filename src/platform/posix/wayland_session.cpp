#include "platform/wayland_session.h"

#include <stdlib.h>

namespace tavisto {

bool inWaylandSession() {
  const char* display = getenv("WAYLAND_DISPLAY");
  return display != nullptr && *display != '\0';
}

}  // namespace tavisto
