#pragma once

#include <stdlib.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/testing/x11_atoms.h"

namespace tavisto {

/// Whether the window on the display that DISPLAY names answers a _NET_WM_PING within the
/// time, as a window manager asks whether a program still handles its events. The X server
/// hands a client the events sent to its window in the order they were sent, so an answer also
/// tells that the program has handled every event sent to the window before this call; the
/// test editor would have ended at a close request among them instead of answering. False
/// without a display.
inline bool answersPing(std::uint32_t window, int waitMilliseconds = 10000) {
  static std::uint32_t lastStamp = 0;
  const std::uint32_t stamp = ++lastStamp;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  bool answered = false;
  if (!xcb_connection_has_error(connection)) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The answer goes to the root, where a window manager would take it.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = internAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = internAtom(connection, "_NET_WM_PING");
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = ping;
    message.data.data32[1] = stamp;
    message.data.data32[2] = window;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    while (!answered && std::chrono::steady_clock::now() < deadline) {
      xcb_generic_event_t* event = xcb_poll_for_event(connection);
      if (event == nullptr) {
        if (xcb_connection_has_error(connection)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
        const auto* answer = reinterpret_cast<xcb_client_message_event_t*>(event);
        answered = answer->type == protocols && answer->data.data32[0] == ping && answer->data.data32[1] == stamp &&
                   answer->data.data32[2] == window;
      }
      free(event);
    }
  }
  xcb_disconnect(connection);
  return answered;
}

}  // namespace tavisto
