/*
 * Tells from the environment whether a Wayland session is named, and by a trial connection whether
 * something listens on its socket.
 */
#include "platform/wayland_session.h"

#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

namespace tavisto {

bool inWaylandSession() {
  const char* display = getenv("WAYLAND_DISPLAY");
  return display != nullptr && *display != '\0';
}

bool waylandCompositorAnswers() {
  if (!inWaylandSession()) return false;
  std::string path = getenv("WAYLAND_DISPLAY");
  // A relative name such as wayland-0 with the runtime folder /run/user/1000 gives
  // /run/user/1000/wayland-0. front() needs a non-empty string, which inWaylandSession has
  // ensured.
  if (path.front() != '/') {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    path = std::string(runtime) + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that exactly fills sun_path is refused too, as the copy includes the closing NUL.
  if (path.size() >= sizeof address.sun_path) return false;
  memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socketFd < 0) return false;
  const bool answers = connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(socketFd);
  return answers;
}

}  // namespace tavisto
