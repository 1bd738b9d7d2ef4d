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
#include "platform/testing/x11_atoms.h"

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
      const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
      for (int i = 0; check != XCB_ATOM_NONE && i < 200 && !ready && !manager->waitFor(25); ++i) {
        auto* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        ready = reply != nullptr && xcb_get_property_value_length(reply) == 4;
        free(reply);
      }
    }
    // Openbox announces itself before it handles requests, and a window mapped in between
    // may never be managed: ready means that it has managed a window of ours.
    ready = ready && managesNewWindows(connection, *manager);
    xcb_disconnect(connection);
    m_windowManager = std::move(manager);
    return ready ? "" : "openbox did not take the screen";
  }

 private:
  // Maps a small window until the window manager lists it in _NET_CLIENT_LIST (mapping it
  // again every half second, as a request made during its start may be lost), for up to
  // five seconds; then destroys it. Whether it was listed.
  static bool managesNewWindows(xcb_connection_t* connection, ChildProcess& manager) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t clientList = internAtom(connection, "_NET_CLIENT_LIST");
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    bool listed = false;
    for (int i = 0; i < 200 && !listed && !manager.hasEnded(); ++i) {
      if (i % 20 == 0) {
        xcb_unmap_window(connection, probe);
        xcb_map_window(connection, probe);
        xcb_flush(connection);
      }
      auto* reply = xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, screen->root, clientList, XCB_ATOM_WINDOW, 0, 1024), nullptr);
      if (reply != nullptr) {
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        for (int w = 0; w < xcb_get_property_value_length(reply) / 4; ++w) listed = listed || windows[w] == probe;
      }
      free(reply);
      if (!listed) manager.waitFor(25);
    }
    xcb_destroy_window(connection, probe);
    xcb_flush(connection);
    return listed;
  }

  std::unique_ptr<ChildProcess> m_server;
  std::unique_ptr<ChildProcess> m_windowManager;
  std::string m_name;
};

}  // namespace tavisto
