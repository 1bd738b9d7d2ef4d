#pragma once

#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/testing/x11_atoms.h"

namespace tavisto {

/// Reads the startup notification messages that reach the root of an X server, as a launcher
/// watching its starts does.
class StartupMessages {
 public:
  /// Watches the root of the display that DISPLAY names, from now on.
  StartupMessages() : m_connection(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(m_connection)) return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    m_begin = internAtom(m_connection, "_NET_STARTUP_INFO_BEGIN");
    m_more = internAtom(m_connection, "_NET_STARTUP_INFO");
  }
  ~StartupMessages() { xcb_disconnect(m_connection); }
  StartupMessages(const StartupMessages&) = delete;
  StartupMessages& operator=(const StartupMessages&) = delete;

  bool watching() const { return m_root != 0; }

  /// The next whole message, up to its closing zero; empty when none comes in time.
  std::string next(int waitMilliseconds = 5000) {
    std::string message;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    while (watching() && std::chrono::steady_clock::now() < deadline) {
      xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
      if (event == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      auto* piece = reinterpret_cast<xcb_client_message_event_t*>(event);
      const bool startup = (event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && piece->format == 8 &&
                           (piece->type == m_begin ? message.empty() : piece->type == m_more && !message.empty());
      std::string text;
      if (startup) text.assign(reinterpret_cast<const char*>(piece->data.data8), 20);
      free(event);
      if (!startup) continue;
      const std::size_t end = text.find('\0');
      message += text.substr(0, end);
      if (end != std::string::npos) return message;
    }
    return {};
  }

 private:
  xcb_connection_t* m_connection;
  xcb_window_t m_root = 0;
  xcb_atom_t m_begin = XCB_ATOM_NONE;
  xcb_atom_t m_more = XCB_ATOM_NONE;
};

}  // namespace tavisto
