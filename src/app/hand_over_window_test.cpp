// What a second start hands over reaches the window through the real socket and listener, as
// in the program, and is taken as a drop of those paths.
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>

#include "app/instance_listener.h"
#include "app/testing/window_fixture.h"
#include "core/hand_over_message.h"
#include "platform/instance_channel.h"

namespace tavisto {
namespace {

class HandOverWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  void listen() {
    folder.makeFolder("guard");
    ::chmod((folder / "guard").c_str(), 0700);
    ASSERT_TRUE(channel.listen(folder / "guard"));
    listener = std::make_unique<InstanceListener>(channel, [this] { return !window->isClosed(); });
    QObject::connect(listener.get(), &InstanceListener::handedOver, window.get(), &MainWindow::takeHandOver);
  }

  /// Sends the paths as a second start does, handling the window's events until the answer;
  /// whether the listener took them.
  bool handOver(const std::vector<std::string>& paths) {
    const std::string message = *encodeHandOver({"", paths});
    auto sent = std::async(std::launch::async, [&] { return sendHandOver(folder / "guard", message, 5000); });
    settleUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return sent.get();
  }

  /// Handles events for a while, in which a cycle would have started.
  void settleFor(int milliseconds) {
    for (QDeadlineTimer deadline(milliseconds); !deadline.hasExpired();) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }

  InstanceChannel channel;
  std::unique_ptr<InstanceListener> listener;
};

TEST_F(HandOverWindowTest, HandedOverPathsAreTakenAsADropWhenADropCouldReachTheWindow) {
  const std::string editor = writeEditor("editor.sh", "exit 0");
  start("[BasicSetting]\nEditorPath_Item0=\"" + editor + "\"\n");
  listen();
  folder.makeFolder("files");
  folder.write("files/a.txt", "");
  folder.write("files/b.txt", "");

  ASSERT_TRUE(handOver({folder / "files/a.txt", folder / "files/b.txt"}));
  ASSERT_TRUE(settleUntil([&] { return window->statusText() == "エディタからデータを受け取りました"; }))
      << window->statusText().toStdString();
  ASSERT_EQ(session->entries().rowCount(), 3);
  EXPECT_EQ(session->entries().cell(FILE_NAME, 1), "a.txt");
  EXPECT_EQ(session->entries().cell(FILE_NAME, 2), "b.txt");
  EXPECT_EQ(session->entries().cell(DIR_PATH, 1), folder / "files/");

  // While the add dialog is open, the paths wait for it: the dialog's own choice never meets
  // another list.
  bool taken = false;
  int rowsWhileOpen = 0;
  whenModalShows([&](QWidget*) {
    taken = handOver({folder / "files/b.txt"});
    settleFor(300);
    rowsWhileOpen = session->entries().rowCount();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  activate();
  window->grid()->setFocus();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(taken);
  EXPECT_EQ(rowsWhileOpen, 3);
  ASSERT_TRUE(settleUntil([&] { return session->entries().rowCount() == 2; }));
  EXPECT_EQ(session->entries().cell(FILE_NAME, 1), "b.txt");
  EXPECT_TRUE(errors.empty());

  // A closed window takes nothing more, and its sender hears so.
  activate();
  window->grid()->setFocus();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  chooseFromMenu(QApplication::focusWidget(), Qt::Key_F, Qt::Key_X);
  ASSERT_TRUE(window->isClosed());
  EXPECT_FALSE(handOver({folder / "files/a.txt"}));
  settleFor(300);
  EXPECT_EQ(session->entries().cell(FILE_NAME, 1), "b.txt");
}

}  // namespace
}  // namespace tavisto
