// The real executable on an X server of the test's own, under a real window manager (openbox)
// and without one: the window's bounds in the settings file stay what they were over starts
// and closes, in the normal, maximised and minimised states, whoever changed the state.
#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QThread>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/testing/program_status.h"
#include "platform/instance_channel.h"
#include "platform/testing/display_variable.h"
#include "platform/testing/private_x_server.h"
#include "platform/testing/startup_messages.h"
#include "platform/testing/x11_atoms.h"
#include "platform/x11_windows.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

// Looks at the condition every 20 ms for up to five seconds; whether it came to hold.
template <typename Condition>
bool waitUntil(Condition condition) {
  for (QDeadlineTimer deadline(5000); !condition(); QThread::msleep(20)) {
    if (deadline.hasExpired()) return condition();
  }
  return true;
}

// The window's geometry lines of a settings file, in their order, one blank between them.
std::string boundsLines(const std::string& settings) {
  std::istringstream lines(settings);
  std::string result;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("WindowState=", 0) != 0 && line.rfind("Main_", 0) != 0 && line.rfind("SPL_", 0) != 0) continue;
    result += (result.empty() ? "" : " ") + line;
  }
  return result;
}

class WindowManagerTest : public ::testing::Test {
 protected:
  static constexpr const char* kBounds = "Main_Left=120 Main_Top=90 Main_Width=600 Main_Height=420";
  const QRect kOuter{120, 90, 600, 420};
  const QRect kScreen{0, 0, 1280, 1024};  // the server's screen

  void SetUp() override {
    m_server = std::make_unique<PrivateXServer>("1280x1024x24");  // kScreen
    if (m_server->name().empty()) GTEST_SKIP() << "needs Xvfb (scripts/setup-packages)";
    m_display.emplace(m_server->name().c_str());
    m_x = xcb_connect(m_server->name().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(m_x));
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
    std::filesystem::copy_file(TAVISTO_EXECUTABLE, folder / "tavisto");
    folder.makeFolder("runtime");
    ::chmod((folder / "runtime").c_str(), 0700);
    folder.write("tavisto.ini", "[Form]\nMain_Left=120\nMain_Top=90\nMain_Width=600\nMain_Height=420\n"
                                "SPL_Main_Horizontal=200\n");
  }
  void TearDown() override {
    if (m_program) {
      m_program->kill();
      m_program->waitForFinished(5000);
    }
    if (m_x != nullptr) xcb_disconnect(m_x);
    m_display.reset();
    m_server.reset();
  }

  /// Starts openbox on the server; why it could not, or an empty text.
  std::string startOpenbox() {
    const std::string why = m_server->startOpenbox();
    m_framed = why.empty();
    return why.empty() ? why : "needs openbox (scripts/setup-packages): " + why;
  }

  /// Starts the program on the server and waits for its window.
  void start() {
    m_program = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", QString::fromStdString(m_server->name()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder / "runtime"));
    environment.remove("WAYLAND_DISPLAY");
    m_program->setProcessEnvironment(environment);
    m_program->setWorkingDirectory(QString::fromStdString(folder.path()));
    m_program->start(QString::fromStdString(folder / "tavisto"), {});
    ASSERT_TRUE(m_program->waitForStarted(5000));
    // The window is on the screen, or minimised there by the window manager.
    ASSERT_TRUE(waitUntil([&] {
      m_window = findProcessWindow(pid());
      return m_window != 0 && (isViewable() || isIconic());
    })) << m_program->readAllStandardError().toStdString();
  }

  /// Starts a second copy on the server with the arguments, as a launcher does (with the
  /// startup id); whether it ends with status 0.
  ::testing::AssertionResult secondCopyEnds(const QStringList& arguments, const QString& startupId) {
    QProcess second;
    QProcessEnvironment environment = m_program->processEnvironment();
    environment.insert("DESKTOP_STARTUP_ID", startupId);
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(QString::fromStdString(folder.path()));
    second.start(QString::fromStdString(folder / "tavisto"), arguments);
    return endsWithStatus(second, 0);
  }

  /// The window the window manager has made the active one.
  WindowId activeWindow() {
    auto* reply = xcb_get_property_reply(m_x, xcb_get_property(m_x, 0, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    WindowId active = 0;
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 4) {
      active = *static_cast<uint32_t*>(xcb_get_property_value(reply));
    }
    free(reply);
    return active;
  }

  /// Closes the window as its close box does and waits for the program to end; the window's
  /// geometry lines that it saved.
  std::string closeAndReadBounds() {
    requestWindowClose(m_window, pid());
    const ::testing::AssertionResult ended = endsWithStatus(*m_program, 0);
    m_program.reset();
    if (!ended) return ended.message();
    return boundsLines(folder.read("tavisto.ini"));
  }

  int pid() const { return static_cast<int>(m_program->processId()); }

  xcb_atom_t atom(const char* name) { return internAtom(m_x, name); }

  std::vector<uint32_t> property(const char* name, xcb_atom_t type) {
    auto* reply = xcb_get_property_reply(m_x, xcb_get_property(m_x, 0, m_window, atom(name), type, 0, 64), nullptr);
    std::vector<uint32_t> items;
    if (reply != nullptr && reply->format == 32) {
      auto* values = static_cast<uint32_t*>(xcb_get_property_value(reply));
      items.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return items;
  }

  /// The window's bounds on the screen with the frame that the window manager put around it
  /// (none without a window manager).
  std::optional<QRect> outerBounds() {
    std::vector<uint32_t> extents = property("_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);  // l, r, t, b
    if (!m_framed) extents.assign(4, 0);
    auto* geometry = xcb_get_geometry_reply(m_x, xcb_get_geometry(m_x, m_window), nullptr);
    auto* place = xcb_translate_coordinates_reply(m_x, xcb_translate_coordinates(m_x, m_window, m_root, 0, 0), nullptr);
    std::optional<QRect> bounds;
    if (extents.size() == 4 && geometry != nullptr && place != nullptr) {
      const int left = static_cast<int>(extents[0]);
      const int right = static_cast<int>(extents[1]);
      const int top = static_cast<int>(extents[2]);
      const int bottom = static_cast<int>(extents[3]);
      bounds = QRect(place->dst_x - left, place->dst_y - top, geometry->width + left + right, geometry->height + top + bottom);
    }
    free(geometry);
    free(place);
    return bounds;
  }

  bool isAt(const QRect& outer) { return outerBounds() == outer; }

  /// Where the window is and in which state, for a failure's message.
  std::string whereItIs() {
    const QRect frame = outerBounds().value_or(QRect());
    std::ostringstream text;
    text << "the frame is at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
         << (isMaximised() ? ", maximised" : "") << (isIconic() ? ", minimised" : "");
    return text.str();
  }

  /// Maximised and already filling the screen: the window manager marks the state before it
  /// moves the frame, and a click meant for the title bar would land in the window meanwhile.
  bool fillsTheScreen() { return isMaximised() && isAt(kScreen); }

  bool isMaximised() {
    const std::vector<uint32_t> states = property("_NET_WM_STATE", XCB_ATOM_ATOM);
    const auto has = [&](xcb_atom_t state) { return std::find(states.begin(), states.end(), state) != states.end(); };
    return has(atom("_NET_WM_STATE_MAXIMIZED_VERT")) && has(atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
  }

  bool isViewable() {
    auto* attributes = xcb_get_window_attributes_reply(m_x, xcb_get_window_attributes(m_x, m_window), nullptr);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return viewable;
  }

  bool isIconic() {
    const std::vector<uint32_t> state = property("WM_STATE", atom("WM_STATE"));
    return !state.empty() && state[0] == 3;  // IconicState
  }

  /// Shown in its normal state as every property the program reads tells it: WM_STATE, and
  /// _NET_WM_STATE without its hidden mark (which the window manager clears a moment later).
  bool isShownNormally() {
    const std::vector<uint32_t> states = property("_NET_WM_STATE", XCB_ATOM_ATOM);
    const bool hidden = std::find(states.begin(), states.end(), atom("_NET_WM_STATE_HIDDEN")) != states.end();
    return !isIconic() && !hidden && isViewable();
  }

  /// Runs xdotool on the server: the user's mouse, or a taskbar's request.
  void xdotool(const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(m_server->name()));
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", arguments);
    ASSERT_TRUE(tool.waitForFinished(5000)) << "xdotool " << arguments.join(' ').toStdString();
    ASSERT_EQ(tool.exitCode(), 0) << "xdotool " << arguments.join(' ').toStdString();
  }

  /// A double click on the middle of the title bar, which maximises or restores the window.
  void doubleClickTitleBar() {
    const std::optional<QRect> outer = outerBounds();
    const std::vector<uint32_t> extents = property("_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    ASSERT_TRUE(outer.has_value() && extents.size() == 4);
    const QPoint title(outer->center().x(), outer->top() + static_cast<int>(extents[2]) / 2);
    xdotool({"mousemove", QString::number(title.x()), QString::number(title.y()), "click", "--repeat", "2",
             "--delay", "80", "1"});
  }

  TempFolder folder;
  std::unique_ptr<PrivateXServer> m_server;
  std::optional<DisplayVariable> m_display;  // for the program's window search and close request
  xcb_connection_t* m_x = nullptr;
  xcb_window_t m_root = 0;
  bool m_framed = false;  // openbox runs
  std::unique_ptr<QProcess> m_program;
  WindowId m_window = 0;
};

TEST_F(WindowManagerTest, FiveStartsAndClosesKeepTheBoundsAndTheSplitter) {
  for (const bool underOpenbox : {false, true}) {
    if (underOpenbox) {
      const std::string why = startOpenbox();
      if (!why.empty()) GTEST_SKIP() << why;
    }
    for (int run = 1; run <= 5; ++run) {
      SCOPED_TRACE((underOpenbox ? "under openbox, start " : "without a window manager, start ") +
                   std::to_string(run));
      start();
      EXPECT_TRUE(waitUntil([&] { return isAt(kOuter); })) << whereItIs();
      EXPECT_EQ(closeAndReadBounds(), std::string(kBounds) + " SPL_Main_Horizontal=200");
    }
  }
}

TEST_F(WindowManagerTest, AMaximisedWindowKeepsItsNormalBoundsAndSplitter) {
  const std::string why = startOpenbox();
  if (!why.empty()) GTEST_SKIP() << why;
  // Maximised by the user, then closed.
  start();
  ASSERT_TRUE(waitUntil([&] { return isAt(kOuter); })) << whereItIs();
  doubleClickTitleBar();
  ASSERT_TRUE(waitUntil([&] { return isMaximised(); })) << whereItIs();
  EXPECT_EQ(closeAndReadBounds(), std::string("WindowState=1 ") + kBounds + " SPL_Main_Horizontal=200");

  // Started maximised and closed so.
  start();
  ASSERT_TRUE(waitUntil([&] { return isMaximised(); })) << whereItIs();
  EXPECT_EQ(closeAndReadBounds(), std::string("WindowState=1 ") + kBounds + " SPL_Main_Horizontal=200");

  // Started maximised and restored by the user: the normal bounds are those stored.
  start();
  ASSERT_TRUE(waitUntil([&] { return fillsTheScreen(); })) << whereItIs();
  doubleClickTitleBar();
  EXPECT_TRUE(waitUntil([&] { return !isMaximised() && isAt(kOuter); })) << whereItIs();
  EXPECT_EQ(closeAndReadBounds(), std::string(kBounds) + " SPL_Main_Horizontal=200");
}

TEST_F(WindowManagerTest, AMinimisedWindowKeepsItsNormalBoundsAndSplitter) {
  const std::string why = startOpenbox();
  if (!why.empty()) GTEST_SKIP() << why;
  // Minimised from the outside (as a taskbar does), then closed.
  start();
  ASSERT_TRUE(waitUntil([&] { return isAt(kOuter); })) << whereItIs();
  xdotool({"windowminimize", QString::number(m_window)});
  ASSERT_TRUE(waitUntil([&] { return isIconic(); }));
  EXPECT_EQ(closeAndReadBounds(), std::string("WindowState=2 ") + kBounds + " SPL_Main_Horizontal=200");

  // Started minimised and closed so.
  start();
  ASSERT_TRUE(waitUntil([&] { return isIconic(); }));
  EXPECT_EQ(closeAndReadBounds(), std::string("WindowState=2 ") + kBounds + " SPL_Main_Horizontal=200");
}

// Shown again by the window manager, a window started minimised takes itself for shown even
// where its state's change reached it only after it had been undone.
TEST_F(WindowManagerTest, AWindowStartedMinimisedAndBroughtBackClosesNormal) {
  const std::string why = startOpenbox();
  if (!why.empty()) GTEST_SKIP() << why;
  folder.write("tavisto.ini", "[Form]\nWindowState=2\nMain_Left=120\nMain_Top=90\nMain_Width=600\nMain_Height=420\n"
                              "SPL_Main_Horizontal=200\n");
  start();
  ASSERT_TRUE(waitUntil([&] { return isIconic(); }));
  xdotool({"windowactivate", QString::number(m_window)});
  EXPECT_TRUE(waitUntil([&] { return isShownNormally() && isAt(kOuter); }));
  EXPECT_EQ(closeAndReadBounds(), std::string(kBounds) + " SPL_Main_Horizontal=200");
}

// A second start on a minimised window: the window comes back to the front, activated, and
// takes the paths as a drop; the launcher learns that the second start is over.
TEST_F(WindowManagerTest, ASecondStartBringsTheMinimisedWindowBackWithItsPaths) {
  const std::string why = startOpenbox();
  if (!why.empty()) GTEST_SKIP() << why;
  folder.write("editor.sh", "#!/bin/sh\ncp \"$1\" seen.txt\n");
  std::filesystem::permissions(folder / "editor.sh", std::filesystem::perms::owner_all);
  folder.write("tavisto.ini", folder.read("tavisto.ini") + "[BasicSetting]\nEditorPath_Item0=\"" + (folder / "editor.sh") + "\"\n");
  folder.write("handed.txt", "h");
  start();
  ASSERT_TRUE(waitUntil([&] { return isAt(kOuter); })) << whereItIs();
  xdotool({"windowminimize", QString::number(m_window)});
  ASSERT_TRUE(waitUntil([&] { return isIconic(); }));
  ASSERT_TRUE(waitUntil([&] { return folder.exists("runtime/" + std::string(InstanceChannel::kSocketName)); }));

  StartupMessages launcher;
  ASSERT_TRUE(launcher.watching());
  EXPECT_TRUE(secondCopyEnds({"handed.txt"}, "launcher-42_TIME7"));
  EXPECT_EQ(launcher.next(), "remove: ID=launcher-42_TIME7");
  EXPECT_TRUE(waitUntil([&] { return isShownNormally() && activeWindow() == m_window; }))
      << "iconic " << isIconic() << ", active window " << activeWindow() << ", ours " << m_window;
  EXPECT_TRUE(waitUntil([&] { return folder.read("seen.txt") == "handed.txt\r\n"; })) << folder.read("seen.txt");
  // Brought back so, it is a normal window again.
  EXPECT_EQ(closeAndReadBounds(), std::string(kBounds) + " SPL_Main_Horizontal=200");
}

}  // namespace
}  // namespace tavisto
