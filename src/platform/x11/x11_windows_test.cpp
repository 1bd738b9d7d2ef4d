#include "platform/x11_windows.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/testing/display_variable.h"
#include "platform/testing/process_state.h"
#include "testing/load_allowance.h"
#include "testing/temp_folder.h"

#ifdef TAVISTO_X11_TEST_EDITOR
#include <xcb/xcb.h>

#include "platform/testing/private_x_server.h"
#include "platform/testing/startup_messages.h"
#include "platform/testing/x11_atoms.h"
#include "platform/testing/x11_ping.h"
#endif

namespace tavisto {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(X11WindowsWithoutDisplay, FindNothingAndReturnAtOnce) {
  DisplayVariable display(nullptr);
  ChildProcess child;
  ASSERT_EQ(child.start({"sleep", "30"}), 0);
  // A wait would take its time-out, twice the load allowance.
  auto before = Clock::now();
  EXPECT_FALSE(waitForProcessWindow(child, static_cast<int>(2 * kLoadAllowance.count())));
  EXPECT_LT(Clock::now() - before, kLoadAllowance) << "the wait waited";
  EXPECT_EQ(findProcessWindow(child.pid()), 0u);
  EXPECT_FALSE(requestWindowClose(0x1234, child.pid()));
  EXPECT_FALSE(child.waitFor(0));
  kill(child.pid(), SIGTERM);
  EXPECT_TRUE(child.waitFor(5000));
}

#ifdef TAVISTO_X11_TEST_EDITOR

class X11Windows : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = DisplayVariable::testDisplay();
    if (display == nullptr) GTEST_SKIP() << "TAVISTO_TEST_DISPLAY is not set (./test sets it)";
    m_display.emplace(display);
  }
  void TearDown() override {
    // An editor that a failed test left open would hold the test's output open.
    for (int pid : m_editors) {
      if (isRunning(pid)) kill(pid, SIGTERM);
    }
    m_display.reset();
  }

  // Starts the test editor on a file with two lines.
  void startEditor(ChildProcess& editor, std::vector<std::string> options = {}) {
    m_folder.write("names.txt", "a\nb\n");
    options.insert(options.begin(), TAVISTO_X11_TEST_EDITOR);
    options.push_back(m_folder / "names.txt");
    ASSERT_EQ(editor.start(options), 0);
    m_editors.push_back(editor.pid());
  }

  TempFolder m_folder;
  std::optional<DisplayVariable> m_display;
  std::vector<int> m_editors;
};

// The editor makes its window once the wait has begun.
TEST_F(X11Windows, TheWaitSeesTheWindowTheSearchFindsItAndTheRequestClosesIt) {
  ChildProcess editor;
  const std::string show = m_folder / "show window";
  startEditor(editor, {"--wait-for", show});
  EXPECT_EQ(findProcessWindow(editor.pid()), 0u) << "no window yet";
  ASSERT_TRUE(waitForProcessWindow(editor, 10000, [&] { m_folder.write("show window", ""); }));
  WindowId window = findProcessWindow(editor.pid());
  ASSERT_NE(window, 0u);
  EXPECT_EQ(findProcessWindow(editor.pid() + 100000), 0u);

  // A request naming another process is not sent: the id may now be another program's.
  EXPECT_FALSE(requestWindowClose(window, editor.pid() + 1));
  EXPECT_TRUE(answersPing(window)) << "the request was sent all the same";

  EXPECT_TRUE(requestWindowClose(window, editor.pid()));
  ASSERT_TRUE(editor.waitFor(5000));
  EXPECT_EQ(m_folder.read("names.txt"), "closed-a\nclosed-b\n");
  // The window has gone with its editor: a late request does nothing.
  EXPECT_FALSE(requestWindowClose(window, editor.pid()));
}

// Toolkits make hidden windows beside the real one that carry the pid: the wait waits for
// the real window, and the close request reaches it.
TEST_F(X11Windows, TheWaitAndTheSearchPassOverHiddenWindowsOfTheEditor) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"a helper window that takes no close request", {"--helper-window"}},
      {"a leader that takes the close request and ignores it", {"--hidden-leader", "0"}},
      {"such a leader, the real window 400 ms later", {"--hidden-leader", "400"}},
      {"both hidden windows, the real window 400 ms later", {"--helper-window", "--hidden-leader", "400"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildProcess editor;
    startEditor(editor, c.options);
    ASSERT_TRUE(waitForProcessWindow(editor, 10000));
    requestWindowClose(findProcessWindow(editor.pid()), editor.pid());
    ASSERT_TRUE(editor.waitFor(5000)) << "the close request went to a hidden window";
    EXPECT_EQ(m_folder.read("names.txt"), "closed-a\nclosed-b\n");
  }
}

// A program that never shows a window, ended at the fourth look: the work between looks
// (the window's events) runs all through the wait, which ends as soon as the program does.
TEST_F(X11Windows, TheWaitEndsWhenTheProcessEndsWithoutAWindow) {
  ChildProcess child;
  ASSERT_EQ(child.start({"sleep", "30"}), 0);
  auto before = Clock::now();
  std::vector<bool> endedAtLook;
  EXPECT_FALSE(waitForProcessWindow(child, 10000, [&] {
    endedAtLook.push_back(child.hasEnded());
    if (endedAtLook.size() == 4) kill(child.pid(), SIGTERM);
  }));
  EXPECT_LT(Clock::now() - before, milliseconds(10000)) << "the wait ran to its time-out";
  EXPECT_TRUE(child.hasEnded());
  EXPECT_GE(endedAtLook.size(), 4u);
  EXPECT_EQ(std::count(endedAtLook.begin(), endedAtLook.end(), true), 0)
      << "the work between looks ran on after the wait had seen the program end";
}

TEST_F(X11Windows, TheWaitEndsAtItsTimeOut) {
  ChildProcess child;
  ASSERT_EQ(child.start({"sleep", "30"}), 0);
  auto before = Clock::now();
  EXPECT_FALSE(waitForProcessWindow(child, 300));
  EXPECT_GE(Clock::now() - before, milliseconds(290));
  EXPECT_FALSE(child.hasEnded());
  kill(child.pid(), SIGTERM);
  EXPECT_TRUE(child.waitFor(5000));
}

TEST_F(X11Windows, NothingIsFoundOnceDisplayIsUnset) {
  ChildProcess editor;
  startEditor(editor);
  ASSERT_TRUE(waitForProcessWindow(editor, 10000));
  WindowId window = findProcessWindow(editor.pid());
  {
    DisplayVariable none(nullptr);
    EXPECT_EQ(findProcessWindow(editor.pid()), 0u);
    EXPECT_FALSE(requestWindowClose(window, editor.pid()));
  }
  EXPECT_TRUE(answersPing(window)) << "the request was sent all the same";
  requestWindowClose(window, editor.pid());
  EXPECT_TRUE(editor.waitFor(5000));
}

TEST(X11WindowsUnderAWindowManager, UseTheClientListAndCloseAndActivateThroughTheRoot) {
  PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "no Xvfb to start";
  DisplayVariable display(server.name().c_str());
  xcb_connection_t* manager = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(manager));
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(manager)).data->root;
  uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
  ASSERT_EQ(xcb_request_check(manager, xcb_change_window_attributes_checked(
                                           manager, root, XCB_CW_EVENT_MASK, &mask)),
            nullptr);

  TempFolder folder;
  folder.write("names.txt", "a\n");
  ChildProcess editor;
  ASSERT_EQ(editor.start({TAVISTO_X11_TEST_EDITOR, "--no-delete", folder / "names.txt"}), 0);
  // As a window manager does, map the window that the editor asks to have mapped.
  bool mapped = false;
  for (auto deadline = Clock::now() + milliseconds(5000); !mapped && Clock::now() < deadline;) {
    xcb_generic_event_t* event = xcb_poll_for_event(manager);
    if (event == nullptr) {
      std::this_thread::sleep_for(milliseconds(10));
      continue;
    }
    if ((event->response_type & 0x7F) == XCB_MAP_REQUEST) {
      xcb_map_window(manager, reinterpret_cast<xcb_map_request_event_t*>(event)->window);
      xcb_flush(manager);
      mapped = true;
    }
    free(event);
  }
  ASSERT_TRUE(mapped);
  ASSERT_TRUE(waitForProcessWindow(editor, 10000));
  WindowId window = findProcessWindow(editor.pid());
  ASSERT_NE(window, 0u);

  // Once the manager publishes its clients, only they count.
  xcb_atom_t clientList = internAtom(manager, "_NET_CLIENT_LIST");
  xcb_change_property(manager, XCB_PROP_MODE_REPLACE, root, clientList, XCB_ATOM_WINDOW, 32, 0, nullptr);
  xcb_flush(manager);
  free(xcb_get_input_focus_reply(manager, xcb_get_input_focus(manager), nullptr));
  EXPECT_EQ(findProcessWindow(editor.pid()), 0u);
  uint32_t clients[] = {root, window};
  xcb_change_property(manager, XCB_PROP_MODE_REPLACE, root, clientList, XCB_ATOM_WINDOW, 32, 2, clients);
  free(xcb_get_input_focus_reply(manager, xcb_get_input_focus(manager), nullptr));
  EXPECT_EQ(findProcessWindow(editor.pid()), window);

  // The first source word of the message of that type for the window that reaches the
  // manager within five seconds; -1 when none does.
  const auto receivedMessage = [&](const char* type) -> long long {
    for (auto deadline = Clock::now() + milliseconds(5000); Clock::now() < deadline;) {
      xcb_generic_event_t* event = xcb_poll_for_event(manager);
      if (event == nullptr) {
        std::this_thread::sleep_for(milliseconds(10));
        continue;
      }
      long long source = -1;
      if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
        auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (message->window == window && message->type == internAtom(manager, type)) source = message->data.data32[0];
      }
      free(event);
      if (source >= 0) return source;
    }
    return -1;
  };

  // An activation request goes to the manager, as a pager's (source 2).
  requestWindowActivation(window);
  EXPECT_EQ(receivedMessage("_NET_ACTIVE_WINDOW"), 2);

  // Without WM_DELETE_WINDOW the request goes to the manager.
  EXPECT_TRUE(requestWindowClose(window, editor.pid()));
  EXPECT_GE(receivedMessage("_NET_CLOSE_WINDOW"), 0);
  xcb_disconnect(manager);
  kill(editor.pid(), SIGTERM);
  EXPECT_TRUE(editor.waitFor(5000));
}

// A launcher's view: the startup messages that reach the root are read back whole.
TEST(X11WindowsUnderAWindowManager, EndAStartupNotificationAsALauncherReadsIt) {
  PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "no Xvfb to start";
  DisplayVariable display(server.name().c_str());
  StartupMessages launcher;
  ASSERT_TRUE(launcher.watching());
  const struct {
    const char* id;
    const char* message;
  } cases[] = {
      {"launcher-1234-host-tavisto_TIME42", "remove: ID=launcher-1234-host-tavisto_TIME42"},
      {"short", "remove: ID=short"},
      {"with blank \"quote\" \\", "remove: ID=\"with blank \\\"quote\\\" \\\\\""},
  };
  for (const auto& c : cases) {
    endStartupNotification(c.id);
    EXPECT_EQ(launcher.next(), c.message) << c.id;
  }
  // Messages reach the launcher in the order they were sent.
  endStartupNotification("");
  endStartupNotification("after-the-empty-one");
  EXPECT_EQ(launcher.next(), "remove: ID=after-the-empty-one") << "an empty id sent a message";
}

#endif

}  // namespace
}  // namespace tavisto
