// The window while the editor starts. An editor that never shows an X11 window (a script, a
// terminal editor without a terminal) must not freeze it while the cycle waits for one. The
// cycle looks for the editor's window on the X server that ./test starts.
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/testing/window_fixture.h"
#include "core/entry_list.h"
#include "editor/editor_control.h"
#include "platform/testing/display_variable.h"
#include "platform/testing/private_wayland_session.h"
#include "platform/testing/process_state.h"

namespace tavisto {
namespace {

class WindowWhileTheEditorStarts : public ::testing::Test, public WindowFixture {};

TEST_F(WindowWhileTheEditorStarts, KeysAreHandledAndTheEditorsEndEndsTheWait) {
  const char* display = DisplayVariable::testDisplay();
  if (display == nullptr) GTEST_SKIP() << "needs the X server that ./test starts (TAVISTO_TEST_DISPLAY)";
  DisplayVariable useDisplay(display);
  // An editor that shows no window and ends once the test has handed it the go file (after a
  // minute without it, all the same).
  const std::string go = folder / "go";
  const std::string editor = writeEditor(
      "windowless", "for i in $(seq 1200); do [ -e '" + go + "' ] && break; sleep 0.05; done\nsed -i 's/^a/b/' \"$1\"");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\n");
  folder.write("a", "a");

  // The user types into the editor path box while the editor starts (the status line says
  // so), and the window takes the keys at once; then the editor may end. Should the wait for
  // its window be over without the keys, it ends all the same.
  QComboBox* box = window->editorPathBox();
  QString textAfterKeys;
  bool focusInBox = false;
  QTimer keys;
  QObject::connect(&keys, &QTimer::timeout, window.get(), [&] {
    if (window->statusText() == "エディタの終了を待機中...") folder.write("go", "");
    if (!textAfterKeys.isEmpty() || window->statusText() != "エディタを起動中...") return;
    // The user reaches the box by its label's letter, Alt+A, and types.
    if (QApplication::focusWidget() == nullptr) return;
    press(Qt::ALT | Qt::Key_A);
    focusInBox = focusIsInEditorPathBox();
    QTest::keyClicks(QApplication::focusWidget(), "zz");
    textAfterKeys = box->currentText();
    folder.write("go", "");
  });
  keys.start(50);
  QElapsedTimer clock;
  clock.start();
  session->runCommandLineCycle({folder / "a"});
  keys.stop();

  EXPECT_TRUE(focusInBox) << "Alt+A did not reach the editor path box";
  EXPECT_TRUE(textAfterKeys.endsWith("zz")) << "no key was handled while the editor started: "
                                            << textAfterKeys.toStdString();
  // The editor's end ended the wait for its window: a wait that missed it would have lasted
  // its whole time.
  EXPECT_LT(clock.elapsed(), EditorControl::kReadyMilliseconds);
  EXPECT_EQ(session->entries().cell(FILE_NAME_AFTER, 1), "b");
  EXPECT_TRUE(errors.empty());
}

#ifdef TAVISTO_WAYLAND_TEST_EDITOR

// In a Wayland session of the test's own, with an editor that runs on Wayland itself: the
// cycle waits for no X11 window (with the test's X display as well, as under Xwayland), the
// window takes keys while the editor runs, and the window's close asks the editor to quit over
// the editor's own connection to the session bus.
TEST_F(WindowWhileTheEditorStarts, OnWaylandNoWaitForAWindowAndTheCloseQuitsTheEditor) {
  PrivateWaylandSession wayland;
  if (!wayland.whyNot().empty()) GTEST_SKIP() << wayland.whyNot();
  std::optional<DisplayVariable> useDisplay;
  if (const char* display = DisplayVariable::testDisplay()) useDisplay.emplace(display);
  const std::string editor = writeEditor("wayland-editor", "exec '" TAVISTO_WAYLAND_TEST_EDITOR "' \"$1\"");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\nQuitEditorQuit=1\n");
  folder.write("a", "a");

  QComboBox* box = window->editorPathBox();
  QString textAfterKeys;
  qint64 untilEndWait = -1;
  bool closed = false;
  QElapsedTimer clock;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, window.get(), [&] {
    if (!closed && clock.elapsed() > 15000) {
      // A safety net: the cycle must not wait for an editor that never came up.
      ADD_FAILURE() << "the editor did not come up";
      closed = true;
      window->close();
    }
    if (closed || window->statusText() != "エディタの終了を待機中...") return;
    if (untilEndWait < 0) untilEndWait = clock.elapsed();
    if (!folder.exists("~tmp.txt.ready")) return;
    if (textAfterKeys.isEmpty()) {
      if (QApplication::focusWidget() == nullptr) return;
      press(Qt::ALT | Qt::Key_A);
      EXPECT_TRUE(focusIsInEditorPathBox());
      QTest::keyClicks(QApplication::focusWidget(), "zz");
      textAfterKeys = box->currentText();
      return;
    }
    // The user quits from the File menu while the editor runs.
    closed = true;
    chooseFromMenu(QApplication::focusWidget(), Qt::Key_F, Qt::Key_X);
  });
  user.start(50);
  clock.start();
  session->runCommandLineCycle({folder / "a"});
  user.stop();

  EXPECT_GE(untilEndWait, 0);
  // A wait for an X11 window, which this editor never shows, would have lasted its whole time.
  EXPECT_LT(untilEndWait, EditorControl::kReadyMilliseconds) << "the cycle waited for an X11 window";
  EXPECT_TRUE(textAfterKeys.endsWith("zz")) << "no key was handled while the editor ran";
  ASSERT_TRUE(closed);
  const int pid = std::stoi(folder.read("~tmp.txt.ready"));
  EXPECT_TRUE(waitUntilEnded(pid)) << "the editor did not take the quit";
  EXPECT_EQ(folder.read("~tmp.txt"), "closed-a\r\n");
  EXPECT_TRUE(errors.empty());
}

#endif

}  // namespace
}  // namespace tavisto
