#include "editor/editor_control.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.h"
#include "editor/testing/editor_cycle_fixture.h"
#include "platform/process.h"
#include "platform/testing/x11_ping.h"

namespace tavisto {
namespace {

#ifdef TAVISTO_X11_TEST_EDITOR

using Strings = std::vector<std::string>;

// The cycle on the test display with the tiny X11 editor, which makes its window late,
// and on "closed-" puts every line of its file when asked to close.
class EditorCycleOnX11 : public EditorCycleFixture {
 protected:
  void SetUp() override {
    const char* display = DisplayVariable::testDisplay();
    if (display == nullptr) GTEST_SKIP() << "TAVISTO_TEST_DISPLAY is not set (./test sets it)";
    m_display.emplace(display);
    // The script hands its own process over to the editor, so the pid is the editor's.
    x11Editor = script("x11 editor", "echo $$ > \"$0.pid\"\nexec \"" TAVISTO_X11_TEST_EDITOR
                                     "\" --delay 300 \"$@\"\n");
    endAfterTest(x11Editor);
  }
  int x11EditorPid() const { return StoppableEditor{x11Editor}.pid(); }
  /// Whether the wait for the editor's end runs (the window's events are handled in the
  /// readiness wait before it too).
  bool inEndWait() const { return ui.status() == "エディタの終了を待機中..."; }

  std::string x11Editor;

 private:
  std::optional<DisplayVariable> m_display;
};

TEST_F(EditorCycleOnX11, TheWaitSeesTheWindowAndTheCloseAsksTheEditorToClose) {
  setEntries({"a", "b"});
  ui.setOption(Option::ConfigQuitEditorQuit, true);
  host.editorPath = "'" + x11Editor + "'";
  bool closed = false;
  onPoll = [&] {
    if (!inEndWait() || closed) return;
    closed = true;
    // The window came 300 ms after the start: the readiness wait waited for it.
    EXPECT_NE(control.editorWindow(), 0u);
    host.closeMainWindow();
    EXPECT_TRUE(waitUntilEnded(x11EditorPid())) << "the editor took the close request";
  };

  control.RunEditorCycle();

  EXPECT_EQ(host.closeRunStates.size(), 1u);
  // It ended before the next poll, so its file was read back after all.
  EXPECT_EQ(afterNames(), (Strings{"closed-a", "closed-b"}));
}

TEST_F(EditorCycleOnX11, TheEditorWindowIsKeptUntilAnotherIsFoundAndClosedOnlyWithTheOption) {
  setEntries({"a"});
  host.editorPath = "'" + x11Editor + "'";
  onPoll = [&] {
    if (inEndWait()) control.GetDataFromEditorClick();
  };
  control.RunEditorCycle();
  const WindowId window = control.editorWindow();
  ASSERT_NE(window, 0u);
  const int pid = x11EditorPid();
  onPoll = nullptr;

  // An editor without a window, and one that cannot start, leave it as it was.
  host.editorPath = sedEditor("plain", "s/^/x-/");
  control.RunEditorCycle();
  EXPECT_EQ(control.editorWindow(), window);
  host.editorPath = program / "missing";
  EXPECT_THROW(control.RunEditorCycle(), Error);
  EXPECT_EQ(control.editorWindow(), window);

  control.closeEditorWindow();
  EXPECT_TRUE(answersPing(window)) << "ConfigQuitEditorQuit off, yet the editor was asked to close";

  // The first editor runs on after its stopped wait; the close reaches it, and it is reaped.
  ui.setOption(Option::ConfigQuitEditorQuit, true);
  control.closeEditorWindow();
  EXPECT_TRUE(waitUntilGone(pid)) << "state " << processState(pid);
  EXPECT_EQ(program.read("~tmp.txt"), "closed-x-a\r\n");
  // Its window has gone; a later close does nothing.
  control.closeEditorWindow();
}

// A script, or a terminal editor without a terminal, never shows an X11 window: the window's
// events are handled while the cycle waits for one, and its end ends that wait at once. This
// one ends once told, after three polls of that wait (or at the first of the wait for its end).
TEST_F(EditorCycleOnX11, TheReadinessWaitHandlesTheWindowsEventsAndEndsWithTheEditor) {
  setEntries({"a"});
  host.editorPath = script("windowless", "while [ ! -e \"$0.end\" ]; do sleep 0.05; done\nsed -i 's/^/x-/' \"$f\"\n");
  std::vector<std::string> statusesAtPolls;
  onPoll = [&] {
    statusesAtPolls.push_back(ui.status());
    if (std::count(statusesAtPolls.begin(), statusesAtPolls.end(), "エディタを起動中...") >= 3 || inEndWait()) {
      program.write("windowless.end", "");
    }
  };
  const auto before = std::chrono::steady_clock::now();

  control.RunEditorCycle();

  // A readiness wait that missed the editor's end would run to its time-out; a loaded machine
  // stays far below that (bench/editor_wait_bench measures the delay from the end on).
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(EditorControl::kReadyMilliseconds))
      << "the readiness wait ran to its time-out";
  EXPECT_GE(std::count(statusesAtPolls.begin(), statusesAtPolls.end(), "エディタを起動中..."), 3)
      << "the window's events waited for the editor's window";
  EXPECT_EQ(afterNames(), (Strings{"x-a"}));
  EXPECT_EQ(control.editorWindow(), 0u);
}

// An editor as GTK makes them: a hidden leader window that takes the close request and ignores
// it, the real window 300 ms later. The cycle keeps the real window; the close reaches it.
TEST_F(EditorCycleOnX11, TheCloseReachesTheRealWindowBesideAHiddenLeader) {
  const std::string editor = script("leader editor", "echo $$ > \"$0.pid\"\nexec \"" TAVISTO_X11_TEST_EDITOR
                                                     "\" --hidden-leader 300 \"$@\"\n");
  endAfterTest(editor);
  setEntries({"a"});
  ui.setOption(Option::ConfigQuitEditorQuit, true);
  host.editorPath = "'" + editor + "'";
  bool closed = false;
  onPoll = [&] {
    if (!inEndWait() || closed) return;
    closed = true;
    host.closeMainWindow();
    EXPECT_TRUE(waitUntilEnded(StoppableEditor{editor}.pid())) << "the close request went to the leader";
  };

  control.RunEditorCycle();

  EXPECT_TRUE(closed);
  EXPECT_EQ(afterNames(), (Strings{"closed-a"}));
}

// An editor run in a terminal (here the tiny X11 editor under the name xterm, started as
// "xterm -e vi" starts vi) gets no close request: the terminal would end the editor without
// letting it ask about unsaved edits. The same editor under its own name is asked (above).
TEST_F(EditorCycleOnX11, AnEditorInATerminalIsLeftRunning) {
  const std::string terminal = script("xterm", "echo $$ > \"$0.pid\"\nexec \"" TAVISTO_X11_TEST_EDITOR
                                               "\" \"$f\"\n");
  endAfterTest(terminal);
  setEntries({"a"});
  ui.setOption(Option::ConfigQuitEditorQuit, true);
  host.editorPath = "'" + terminal + "' -e vi";
  bool closed = false;
  onPoll = [&] {
    if (!inEndWait() || closed) return;
    closed = true;
    ASSERT_NE(control.editorWindow(), 0u);
    host.closeMainWindow();
    // The editor handles its events in order: had the close request come, it would have
    // ended before it answers.
    EXPECT_TRUE(answersPing(control.editorWindow())) << "the terminal was asked to close";
  };

  control.RunEditorCycle();

  EXPECT_TRUE(closed);
  EXPECT_TRUE(isRunning(StoppableEditor{terminal}.pid())) << "the editor has ended";
}

// Runs xdotool on the test display with the arguments; whether it ended with status 0.
bool xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{"xdotool"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  ChildProcess tool;
  return tool.start(words) == 0 && tool.waitFor(10000);
}

// The real xterm with vi, as Debian has them: the program's close leaves the terminal running,
// and vi still takes the user's keys and saves the edit.
TEST_F(EditorCycleOnX11, ARealXtermWithViIsLeftRunningAndKeepsTheEdit) {
  for (const char* needed : {"/usr/bin/xterm", "/usr/bin/vi", "/usr/bin/xdotool"}) {
    if (!std::filesystem::exists(needed)) GTEST_SKIP() << "needs " << needed << " (scripts/setup-packages)";
  }
  setEntries({"a"});
  ui.setOption(Option::ConfigQuitEditorQuit, true);
  host.editorPath = "xterm -e vi";
  WindowId terminal = 0;
  onPoll = [&] {
    if (!inEndWait() || terminal != 0) return;
    terminal = control.editorWindow();
    ASSERT_NE(terminal, 0u) << "the terminal's window was not found";
    host.closeMainWindow();
  };

  control.RunEditorCycle();

  ASSERT_NE(terminal, 0u);
  // The user goes on in vi: appends x to the line, saves and quits.
  const std::string window = std::to_string(terminal);
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", window, "type", "Ax"})) << "the terminal is gone";
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  ASSERT_TRUE(xdotool({"type", ":wq"}));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  std::string edited;
  for (int i = 0; i < 500 && (edited = program.read("~tmp.txt")) != "ax\r\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(edited, "ax\r\n") << "vi did not save the edit";
}

TEST_F(EditorCycleOnX11, NoWindowFoundNothingClosed) {
  ChildProcess editor;
  data.write("names.txt", "a\n");
  ASSERT_EQ(editor.start({TAVISTO_X11_TEST_EDITOR, data / "names.txt"}), 0);
  ASSERT_TRUE(waitForProcessWindow(editor, 10000));
  ui.setOption(Option::ConfigQuitEditorQuit, true);
  control.closeEditorWindow();
  EXPECT_TRUE(answersPing(findProcessWindow(editor.pid()))) << "an editor the program never found was asked to close";
  kill(editor.pid(), SIGTERM);
  EXPECT_TRUE(editor.waitFor(5000));
}

#endif

}  // namespace
}  // namespace tavisto
