#include "platform/x11_windows.h"

#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/posix/deadline.h"

namespace tavisto {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&free)>;

template <typename Reply>
ReplyPtr<Reply> own(Reply* reply) {
  return ReplyPtr<Reply>(reply, &free);
}

class Display {
 public:
  // Connects to the display that DISPLAY names; connected() is false without one.
  Display() {
    const char* name = getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return;
    int screenNumber = 0;
    m_connection = xcb_connect(name, &screenNumber);
    if (xcb_connection_has_error(m_connection)) return;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem > 0) m_root = screens.data->root;
  }
  ~Display() {
    if (m_connection != nullptr) xcb_disconnect(m_connection);
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  bool connected() const { return m_root != 0; }
  xcb_connection_t* connection() const { return m_connection; }
  xcb_window_t root() const { return m_root; }

  xcb_atom_t atom(const char* name) {
    auto cookie = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(strlen(name)), name);
    auto reply = own(xcb_intern_atom_reply(m_connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  // The 32-bit items of a property of the given type; nothing when it is absent.
  std::optional<std::vector<uint32_t>> property(xcb_window_t window, xcb_atom_t name,
                                                xcb_atom_t type) {
    return propertyFromReply(xcb_get_property(m_connection, 0, window, name, type, 0, 1 << 20),
                             type);
  }
  std::optional<std::vector<uint32_t>> propertyFromReply(xcb_get_property_cookie_t cookie,
                                                         xcb_atom_t type) {
    xcb_generic_error_t* error = nullptr;
    auto reply = own(xcb_get_property_reply(m_connection, cookie, &error));
    free(error);  // a window that has gone meanwhile has no properties
    if (!reply || reply->type != type || reply->format != 32) return std::nullopt;
    auto* items = static_cast<uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(items, items + xcb_get_property_value_length(reply.get()) / 4);
  }

 private:
  xcb_connection_t* m_connection = nullptr;
  xcb_window_t m_root = 0;
};

std::vector<xcb_window_t> childrenOf(xcb_connection_t* connection, xcb_query_tree_cookie_t cookie) {
  auto reply = own(xcb_query_tree_reply(connection, cookie, nullptr));
  if (!reply) return {};
  auto* children = xcb_query_tree_children(reply.get());
  return {children, children + xcb_query_tree_children_length(reply.get())};
}

std::vector<xcb_window_t> topLevelWindows(Display& display) {
  if (auto clients = display.property(display.root(), display.atom("_NET_CLIENT_LIST"),
                                      XCB_ATOM_WINDOW)) {
    return *clients;
  }
  // No window manager that publishes its clients: a window is a child of the root, or of
  // a frame that a window manager put around it.
  xcb_connection_t* connection = display.connection();
  auto children = childrenOf(connection, xcb_query_tree(connection, display.root()));
  std::vector<xcb_query_tree_cookie_t> cookies;
  cookies.reserve(children.size());
  for (auto child : children) cookies.push_back(xcb_query_tree(connection, child));
  std::vector<xcb_window_t> windows;
  for (std::size_t i = 0; i < children.size(); ++i) {
    windows.push_back(children[i]);
    auto grandchildren = childrenOf(connection, cookies[i]);
    windows.insert(windows.end(), grandchildren.begin(), grandchildren.end());
  }
  return windows;
}

struct FoundWindow {
  xcb_window_t window = 0;
  bool viewable = false;
};

FoundWindow findWindow(Display& display, int pid) {
  if (pid <= 0) return {};
  xcb_connection_t* connection = display.connection();
  xcb_atom_t pidAtom = display.atom("_NET_WM_PID");
  auto windows = topLevelWindows(display);
  // One round trip for all windows: ask for every pid first, then read the answers.
  std::vector<xcb_get_property_cookie_t> cookies;
  cookies.reserve(windows.size());
  for (auto window : windows) {
    cookies.push_back(xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
  }
  std::vector<xcb_window_t> owned;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    auto value = display.propertyFromReply(cookies[i], XCB_ATOM_CARDINAL);
    if (value && !value->empty() && (*value)[0] == static_cast<uint32_t>(pid)) owned.push_back(windows[i]);
  }
  if (owned.empty()) return {};

  // The window the user sees and closes: viewable, and taking the close request.
  xcb_atom_t protocolsAtom = display.atom("WM_PROTOCOLS");
  xcb_atom_t deleteAtom = display.atom("WM_DELETE_WINDOW");
  std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
  std::vector<xcb_get_property_cookie_t> protocolCookies;
  for (auto window : owned) {
    attributeCookies.push_back(xcb_get_window_attributes(connection, window));
    protocolCookies.push_back(xcb_get_property(connection, 0, window, protocolsAtom, XCB_ATOM_ATOM, 0, 64));
  }
  FoundWindow best;
  int bestScore = -1;
  for (std::size_t i = 0; i < owned.size(); ++i) {
    auto attributes = own(xcb_get_window_attributes_reply(connection, attributeCookies[i], nullptr));
    auto protocols = display.propertyFromReply(protocolCookies[i], XCB_ATOM_ATOM);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    const bool takesDelete =
        protocols && std::find(protocols->begin(), protocols->end(), deleteAtom) != protocols->end();
    const int score = (viewable ? 2 : 0) + (takesDelete ? 1 : 0);
    if (score > bestScore) {
      best = {owned[i], viewable};
      bestScore = score;
    }
  }
  return best;
}

// Sends a client message to the root, where the window manager takes it.
void sendToWindowManager(Display& display, const xcb_client_message_event_t& message) {
  xcb_send_event(display.connection(), 0, display.root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
}

// A round trip before the connection closes: the server may drop requests that are still
// unread when a client goes.
void finishRequests(Display& display) {
  free(xcb_get_input_focus_reply(display.connection(), xcb_get_input_focus(display.connection()), nullptr));
}

// The startup notification protocol's "remove" message for the id: the value quoted, with
// '"' and '\' escaped, where it holds a blank, a quote or a backslash.
std::string startupRemoveMessage(const std::string& startupId) {
  if (startupId.find_first_of(" \"\\") == std::string::npos) return "remove: ID=" + startupId;
  std::string quoted = "\"";
  for (const char c : startupId) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return "remove: ID=" + quoted + "\"";
}

}  // namespace

bool x11DisplayAnswers() { return Display().connected(); }

WindowId findProcessWindow(int pid) {
  Display display;
  if (!display.connected()) return 0;
  return findWindow(display, pid).window;
}

bool waitForProcessWindow(ChildProcess& child, int timeoutMilliseconds,
                          const std::function<void()>& betweenLooks) {
  Display display;
  if (!display.connected()) return false;
  // Windows come without telling us (no window manager needed), so look again every
  // 50 ms; between looks the thread sleeps on the child and wakes at once if it ends.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  for (;;) {
    if (findWindow(display, child.pid()).viewable) return true;
    const int left = millisecondsUntil(deadline);
    if (left == 0) return false;
    if (child.waitFor(std::min(50, left))) return false;
    if (betweenLooks) betweenLooks();
  }
}

bool requestWindowClose(WindowId window, int pid) {
  if (window == 0) return false;
  Display display;
  if (!display.connected()) return false;
  auto owner = display.property(window, display.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
  if (!owner || owner->empty() || (*owner)[0] != static_cast<uint32_t>(pid)) return false;

  xcb_atom_t protocolsAtom = display.atom("WM_PROTOCOLS");
  xcb_atom_t deleteAtom = display.atom("WM_DELETE_WINDOW");
  auto protocols = display.property(window, protocolsAtom, XCB_ATOM_ATOM);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  if (protocols && std::find(protocols->begin(), protocols->end(), deleteAtom) != protocols->end()) {
    message.type = protocolsAtom;
    message.data.data32[0] = deleteAtom;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(display.connection(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
  } else {
    message.type = display.atom("_NET_CLOSE_WINDOW");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2;  // on the user's behalf, as a pager would
    sendToWindowManager(display, message);
  }
  finishRequests(display);
  return true;
}

void endStartupNotification(const std::string& startupId) {
  if (startupId.empty()) return;
  Display display;
  if (!display.connected()) return;
  // The message goes in pieces of 20 bytes, its closing zero included, each naming a window
  // of the sender's own, which launchers watch on the root.
  const std::string message = startupRemoveMessage(startupId) + '\0';
  const xcb_window_t sender = xcb_generate_id(display.connection());
  xcb_create_window(display.connection(), XCB_COPY_FROM_PARENT, sender, display.root(), -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t begin = display.atom("_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = display.atom("_NET_STARTUP_INFO");
  for (std::size_t offset = 0; offset < message.size(); offset += 20) {
    xcb_client_message_event_t piece{};
    piece.response_type = XCB_CLIENT_MESSAGE;
    piece.format = 8;
    piece.window = sender;
    piece.type = offset == 0 ? begin : more;
    message.copy(reinterpret_cast<char*>(piece.data.data8), 20, offset);
    xcb_send_event(display.connection(), 0, display.root(), XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char*>(&piece));
  }
  xcb_destroy_window(display.connection(), sender);
  finishRequests(display);
}

void requestWindowActivation(WindowId window) {
  if (window == 0) return;
  Display display;
  if (!display.connected()) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = display.atom("_NET_ACTIVE_WINDOW");
  message.data.data32[0] = 2;  // on the user's behalf, as a pager would
  message.data.data32[1] = XCB_CURRENT_TIME;
  message.data.data32[2] = 0;  // no window of ours is active
  sendToWindowManager(display, message);
  finishRequests(display);
}

}  // namespace tavisto
