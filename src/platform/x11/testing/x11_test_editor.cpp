// A tiny editor for tests: opens a top-level window carrying _NET_WM_PID and, when asked to
// close through WM_DELETE_WINDOW, puts "closed-" before every line of its file and ends. Its
// window answers _NET_WM_PING, as toolkits' windows do, in the order of the window's events.
//   x11_test_editor [--delay MS] [--wait-for PATH] [--no-delete] [--helper-window]
//                   [--hidden-leader MS] FILE
// --delay waits before the window is made; --wait-for waits until PATH exists before the
// window is made; --no-delete leaves WM_DELETE_WINDOW out of the window's protocols;
// --helper-window first makes a hidden window with the pid and no close protocol, as toolkits
// do for their client leader; --hidden-leader first makes a hidden window with the pid that
// takes WM_DELETE_WINDOW and ignores it (as GTK's client leader does), and makes the real
// window MS later.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  free(reply);
  return result;
}

void pause(int milliseconds) {
  timespec span{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&span, nullptr);
}

void markLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) out << "closed-" << line << "\n";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << out.str();
}

}  // namespace

int main(int argc, char** argv) {
  int delay = 0;
  bool takesDelete = true;
  bool helperWindow = false;
  int leaderDelay = -1;  // -1: no hidden leader
  const char* waitFor = nullptr;
  int i = 1;
  for (; i < argc - 1; ++i) {
    if (strcmp(argv[i], "--delay") == 0 && i + 1 < argc - 1) {
      delay = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--wait-for") == 0 && i + 1 < argc - 1) {
      waitFor = argv[++i];
    } else if (strcmp(argv[i], "--no-delete") == 0) {
      takesDelete = false;
    } else if (strcmp(argv[i], "--helper-window") == 0) {
      helperWindow = true;
    } else if (strcmp(argv[i], "--hidden-leader") == 0 && i + 1 < argc - 1) {
      leaderDelay = atoi(argv[++i]);
    }
  }
  if (i != argc - 1) return 2;
  const std::string file = argv[argc - 1];
  if (delay > 0) pause(delay);
  struct stat status;
  while (waitFor != nullptr && stat(waitFor, &status) != 0) pause(10);

  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) return 3;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  // Every property is in place before the window can be seen, as with a real toolkit.
  xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
  xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
  xcb_atom_t deleteWindow = atom(connection, "WM_DELETE_WINDOW");
  xcb_atom_t ping = atom(connection, "_NET_WM_PING");
  uint32_t pid = static_cast<uint32_t>(getpid());
  if (helperWindow) {
    xcb_window_t helper = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, helper, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, helper, pidAtom, XCB_ATOM_CARDINAL, 32,
                        1, &pid);
  }
  if (leaderDelay >= 0) {
    xcb_window_t leader = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, leader, screen->root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, leader, pidAtom, XCB_ATOM_CARDINAL, 32,
                        1, &pid);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, leader, protocols, XCB_ATOM_ATOM, 32,
                        1, &deleteWindow);
    xcb_flush(connection);
    pause(leaderDelay);
  }
  xcb_window_t window = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, pidAtom, XCB_ATOM_CARDINAL, 32,
                      1, &pid);
  const xcb_atom_t windowProtocols[] = {ping, deleteWindow};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32,
                      takesDelete ? 2 : 1, windowProtocols);
  xcb_map_window(connection, window);
  xcb_flush(connection);

  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    bool close = false;
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
      auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
      // Only the real window closes; the leader ignores the request.
      close = message->window == window && message->type == protocols &&
              message->data.data32[0] == deleteWindow;
      // A ping goes back to the root, as the window manager's protocol asks.
      if (message->window == window && message->type == protocols && message->data.data32[0] == ping) {
        message->window = screen->root;
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(message));
        xcb_flush(connection);
      }
    }
    free(event);
    if (close) {
      markLines(file);
      xcb_disconnect(connection);
      return 0;
    }
  }
  xcb_disconnect(connection);
  return 4;
}
