#include "editor/editor_control.h"

#include <signal.h>

#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "editor/testing/editor_cycle_fixture.h"
#include "platform/testing/environment_variable.h"
#include "platform/testing/private_wayland_session.h"
#include "platform/testing/silent_socket.h"
#include "testing/load_allowance.h"

namespace tavisto {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Strings = std::vector<std::string>;

const std::string kWaitingForEnd = "エディタの終了を待機中...";
const milliseconds kCloseTime{EditorControl::kCloseMilliseconds};

// An editor that keeps running after a wait that F7 stopped, and a session bus that takes the
// connection and never answers: the close step gives up after its time, the window's events
// handled all along, and a close step started inside those events does nothing.
class EditorCloseOverTheSessionBus : public EditorCycleFixture {};

TEST_F(EditorCloseOverTheSessionBus, GivesUpInTimeWithoutFreezingTheWindow) {
  SilentSocket silent;
  ASSERT_FALSE(silent.address().empty());
  EnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS", silent.address().c_str());
  setEntries({"a"});
  StoppableEditor editor = stoppableEditor("slow editor", "s/^/x-/");
  host.editorPath = "'" + editor.path + "'";
  onPoll = [&] {
    if (ui.status() == kWaitingForEnd) control.GetDataFromEditorClick();
  };
  control.RunEditorCycle();

  ui.setOption(Option::ConfigQuitEditorQuit, true);
  int eventsHandled = 0;
  Clock::duration nestedClose{};
  onPoll = [&] {
    ++eventsHandled;
    const auto before = Clock::now();
    control.closeEditorWindow();
    nestedClose = std::max(nestedClose, Clock::now() - before);
  };
  // A close that asked the bus again would handle the window's events while it waited.
  int nestedEventsHandled = 0;
  onNestedPoll = [&] { ++nestedEventsHandled; };
  const auto before = Clock::now();
  control.closeEditorWindow();
  const auto took = Clock::now() - before;

  // A wait on the bus without a bound would take libdbus's own 25 s, or for ever
  // (bench/session_bus_bench measures how far past its time the step ends).
  EXPECT_GE(took, kCloseTime - milliseconds(50));
  EXPECT_LT(took, kCloseTime + kLoadAllowance) << "the close did not give up at its time";
  EXPECT_GE(eventsHandled, 5) << "the window's events waited for the bus";
  EXPECT_EQ(nestedEventsHandled, 0) << "a close inside the close asked again";
  EXPECT_LT(nestedClose, kCloseTime / 2) << "a close inside the close waited for the bus";
  EXPECT_TRUE(isRunning(editor.pid())) << "the editor got a signal";
  editor.stop();
}

#ifdef TAVISTO_WAYLAND_TEST_EDITOR

// The cycle in a Wayland session of the test's own, with a test editor that runs on Wayland
// itself. With the test's X display as well (as under Xwayland): the editor shows no X11
// window there, and the cycle must not wait for one.
class EditorCycleOnWayland : public EditorCycleFixture {
 protected:
  void SetUp() override {
    if (!m_session.whyNot().empty()) GTEST_SKIP() << m_session.whyNot();
    if (const char* display = DisplayVariable::testDisplay()) m_display.emplace(display);
  }
  // An editor still running goes before its compositor does.
  void TearDown() override {
    if (m_editorScript.empty()) return;
    const int pid = editorPid();
    if (isRunning(pid)) kill(pid, SIGTERM);
    waitUntilEnded(pid);
  }

  // A test editor behind a script that hands its process over to it; the editor path.
  std::string editorPath(const std::string& name, const std::string& executable, const std::string& options) {
    const std::string path = script(name, "echo $$ > \"$0.pid\"\nexec \"" + executable + "\" " + options + " \"$@\"\n");
    endAfterTest(path);
    m_editorScript = path;
    return "'" + path + "'";
  }
  std::string waylandEditor(const std::string& name, const std::string& options) {
    return editorPath(name, TAVISTO_WAYLAND_TEST_EDITOR, options);
  }
  int editorPid() const { return StoppableEditor{m_editorScript}.pid(); }
  // Whether the editor's window is up and its quit on the bus.
  bool editorReady() const { return program.exists("~tmp.txt.ready"); }
  bool inEndWait() const { return ui.status() == kWaitingForEnd; }
  /// For the tests' polls: whether this one is of the wait for the editor's end. Those before
  /// that wait began, which only a readiness wait for an X11 window makes, are counted.
  bool pollInEndWait() {
    if (inEndWait()) m_endWaitBegan = true;
    if (!m_endWaitBegan) ++readinessPolls;
    return inEndWait();
  }

  int readinessPolls = 0;

 private:
  PrivateWaylandSession m_session;
  std::optional<DisplayVariable> m_display;
  std::string m_editorScript;
  bool m_endWaitBegan = false;
};

TEST_F(EditorCycleOnWayland, NoWaitForAWindowAndTheCloseQuitsTheEditorOverTheBus) {
  setEntries({"a", "b"});
  ui.setOption(Option::ConfigQuitEditorQuit, true);
  host.editorPath = waylandEditor("wayland editor", "");
  const auto started = Clock::now();
  std::optional<Clock::duration> untilEndWait;
  Clock::duration closeTook{};
  onPoll = [&] {
    if (!pollInEndWait() || closeTook != Clock::duration{}) return;
    if (!untilEndWait) untilEndWait = Clock::now() - started;
    if (!editorReady()) return;
    const auto before = Clock::now();
    host.closeMainWindow();
    closeTook = Clock::now() - before;
    EXPECT_TRUE(waitUntilEnded(editorPid())) << "the editor did not take the quit";
  };

  control.RunEditorCycle();

  ASSERT_TRUE(untilEndWait);
  // The editor shows no X11 window: a wait for one would run to its time-out.
  EXPECT_EQ(readinessPolls, 0) << "the cycle waited for an X11 window";
  EXPECT_LT(*untilEndWait, milliseconds(EditorControl::kReadyMilliseconds)) << "the cycle waited for an X11 window";
  EXPECT_NE(closeTook, Clock::duration{});
  EXPECT_LT(closeTook, kCloseTime + kLoadAllowance) << "the close did not end at its time";
  EXPECT_EQ(control.editorWindow(), 0u);
  // It ended before the next poll, so its file was read back after all.
  EXPECT_EQ(afterNames(), (Strings{"closed-a", "closed-b"}));
}

TEST_F(EditorCycleOnWayland, AnEditorThatOffersNoQuitIsLeftRunning) {
  setEntries({"a"});
  ui.setOption(Option::ConfigQuitEditorQuit, true);
  host.editorPath = waylandEditor("silent editor", "--no-bus");
  bool closed = false;
  onPoll = [&] {
    if (!inEndWait() || !editorReady() || closed) return;
    closed = true;
    host.closeMainWindow();
  };

  control.RunEditorCycle();

  ASSERT_TRUE(closed);
  // This editor has no X11 window and nothing on the bus, so only a signal could end it; one
  // sent in the close step, which has returned, ends it as soon as the kernel next runs it.
  // Half a second lets that show on a loaded machine; an end slower still could only let the
  // fault pass, never fail the test.
  EXPECT_FALSE(endsWithin(editorPid(), 500)) << "an editor that offers no quit was ended";
  EXPECT_EQ(program.read("~tmp.txt"), "a\r\n");
}

#ifdef TAVISTO_X11_TEST_EDITOR

// An X11 editor in a Wayland session (under Xwayland) that shows its window only once the
// cycle waits for its end: the cycle does not wait for it, and the close finds it then and
// asks it to close.
TEST_F(EditorCycleOnWayland, TheCloseFindsTheWindowThatAnX11EditorShowedLater) {
  if (DisplayVariable::testDisplay() == nullptr) GTEST_SKIP() << "TAVISTO_TEST_DISPLAY is not set (./test sets it)";
  setEntries({"a"});
  ui.setOption(Option::ConfigQuitEditorQuit, true);
  host.editorPath = editorPath("x11 editor", TAVISTO_X11_TEST_EDITOR, "--wait-for \"$0.show\"");
  bool closed = false;
  onPoll = [&] {
    if (!pollInEndWait() || closed) return;
    closed = true;
    EXPECT_EQ(control.editorWindow(), 0u) << "the close is to find the window itself";
    program.write("x11 editor.show", "");
    const int pid = editorPid();
    for (int i = 0; i < 200 && findProcessWindow(pid) == 0; ++i) std::this_thread::sleep_for(milliseconds(50));
    ASSERT_NE(findProcessWindow(pid), 0u);
    host.closeMainWindow();
    EXPECT_TRUE(waitUntilEnded(pid)) << "the editor's window was not asked to close";
  };

  control.RunEditorCycle();

  EXPECT_TRUE(closed);
  EXPECT_EQ(readinessPolls, 0) << "the cycle waited for the window";
  EXPECT_EQ(afterNames(), (Strings{"closed-a"}));
}

#endif

#endif

}  // namespace
}  // namespace tavisto
