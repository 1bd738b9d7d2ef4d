#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "testing/temp_folder.h"

namespace tavisto {

/// A local socket that takes connections and never answers, like a bus or server that hangs.
/// address() is empty when it could not be made.
class SilentSocket {
 public:
  SilentSocket() {
    const std::string path = m_folder / "socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return;
    std::copy(path.begin(), path.end(), address.sun_path);
    m_listener = socket(AF_UNIX, SOCK_STREAM, 0);
    if (m_listener < 0) return;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return;
    if (listen(m_listener, 8) != 0) return;
    m_address = "unix:path=" + path;
  }
  ~SilentSocket() {
    if (m_listener >= 0) close(m_listener);
  }
  SilentSocket(const SilentSocket&) = delete;
  SilentSocket& operator=(const SilentSocket&) = delete;

  /// The socket as a D-Bus address ("unix:path=...").
  const std::string& address() const { return m_address; }

 private:
  TempFolder m_folder;
  int m_listener = -1;
  std::string m_address;
};

}  // namespace tavisto
