#pragma once

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <xcb/xcb.h>

#include "platform/process.h"
#include "platform/testing/display_variable.h"

namespace tavisto {

/// An X server of the test's own (Xvfb), for tests that act as the window manager or run
/// one: they change the root, which would disturb other tests on the shared display. name()
/// is empty when no server could be started. The server, and the window manager started on
/// it, end with this object.
class PrivateXServer {
 public:
  explicit PrivateXServer(const char* screen = "320x200x24") {
    std::random_device random;
    for (int attempt = 0; attempt < 5 && m_name.empty(); ++attempt) {
      int number = 500 + static_cast<int>(random() % 2000);
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      if (access(socket.c_str(), F_OK) == 0) continue;
      auto server = std::make_unique<ChildProcess>();
      std::string name = ":" + std::to_string(number);
      if (server->start({"Xvfb", name, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}) != 0) return;
      for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i) {
        if (server->waitFor(50)) break;
      }
      if (access(socket.c_str(), F_OK) != 0 || server->hasEnded()) continue;
      m_server = std::move(server);
      m_name = name;
    }
  }
  ~PrivateXServer() {
    for (ChildProcess* process : {m_windowManager.get(), m_server.get()}) {
      if (process == nullptr || process->hasEnded()) continue;
      kill(process->pid(), SIGTERM);
      process->waitFor(5000);
    }
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& name() const { return m_name; }

  /// Starts openbox on the server and waits until it manages the screen (it has announced
  /// itself on the root). Returns an empty text, or why it could not.
  std::string startOpenbox() {
    if (m_name.empty()) return "no Xvfb could be started";
    DisplayVariable display(m_name.c_str());
    auto manager = std::make_unique<ChildProcess>();
    if (manager->start({"openbox", "--sm-disable"}) != 0) return "openbox is not installed";
    xcb_connection_t* connection = xcb_connect(m_name.c_str(), nullptr);
    bool ready = false;
    if (!xcb_connection_has_error(connection)) {
      const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
      const char* name = "_NET_SUPPORTING_WM_CHECK";
      auto* atom = xcb_intern_atom_reply(
          connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
      for (int i = 0; atom != nullptr && i < 200 && !ready && !manager->waitFor(25); ++i) {
        auto* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        ready = reply != nullptr && xcb_get_property_value_length(reply) == 4;
        free(reply);
      }
      free(atom);
    }
    xcb_disconnect(connection);
    m_windowManager = std::move(manager);
    return ready ? "" : "openbox did not take the screen";
  }

 private:
  std::unique_ptr<ChildProcess> m_server;
  std::unique_ptr<ChildProcess> m_windowManager;
  std::string m_name;
};

}  // namespace tavisto
