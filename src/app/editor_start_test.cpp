// The window while the editor starts. An editor that never shows an X11 window (a script, a
// terminal editor without a terminal) must not freeze it while the cycle waits for one. The
// cycle looks for the editor's window on the X server that ./test starts.
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/testing/window_fixture.h"
#include "core/entry_list.h"
#include "platform/testing/display_variable.h"

namespace tavisto {
namespace {

class WindowWhileTheEditorStarts : public ::testing::Test, public WindowFixture {};

TEST_F(WindowWhileTheEditorStarts, KeysAreHandledAndTheEditorsEndEndsTheWait) {
  const char* display = DisplayVariable::testDisplay();
  if (display == nullptr) GTEST_SKIP() << "needs the X server that ./test starts (TAVISTO_TEST_DISPLAY)";
  DisplayVariable useDisplay(display);
  const std::string editor = writeEditor("windowless", "sleep 1\nsed -i 's/^a/b/' \"$1\"");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\n");
  folder.write("a", "a");

  // The user types into the editor path box while the editor starts (the status line says
  // so), and the window takes the keys at once.
  QComboBox* box = window->editorPathBox();
  QString textAfterKeys;
  QTimer keys;
  QObject::connect(&keys, &QTimer::timeout, window.get(), [&] {
    if (!textAfterKeys.isEmpty() || window->statusText() != "エディタを起動中...") return;
    QTest::keyClicks(box, "zz");
    textAfterKeys = box->currentText();
  });
  keys.start(50);
  QElapsedTimer clock;
  clock.start();
  session->runCommandLineCycle({folder / "a"});
  keys.stop();

  EXPECT_TRUE(textAfterKeys.endsWith("zz")) << "no key was handled while the editor started: "
                                            << textAfterKeys.toStdString();
  // The editor's end ended the wait, long before its time was up.
  EXPECT_LT(clock.elapsed(), 4000);
  EXPECT_EQ(session->entries().cell(FILE_NAME_AFTER, 1), "b");
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace tavisto
