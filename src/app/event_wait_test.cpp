// The wait for the editor's end inside the window's event loop: events are handled as they
// come during it, and the end of the child it watches ends it at once.
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/event_wait.h"
#include "platform/process.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

// A child that ends once the file "stop" appears in the folder; an event handled during the
// wait makes it: the wait ends with the child, long before its time.
TEST(EventWaitTest, EventsAreHandledDuringTheWaitAndTheChildsEndEndsIt) {
  TempFolder folder;
  ChildProcess child;
  ASSERT_EQ(child.start({"/bin/sh", "-c", "while [ ! -e \"$0/stop\" ]; do sleep 0.01; done", folder.path()}), 0);
  if (child.endDescriptor() < 0) GTEST_SKIP() << "the system gives no descriptor to wait on a child with (no pidfd)";
  bool handled = false;
  QTimer::singleShot(0, [&] {
    handled = true;
    QFile stop(QString::fromStdString(folder / "stop"));
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
  });
  QElapsedTimer waited;
  waited.start();
  handleEventsUntilReadable(child.endDescriptor(), 600000);
  EXPECT_TRUE(handled) << "no event was handled during the wait";
  EXPECT_LT(waited.elapsed(), 300000) << "the wait went on after the child had ended";
  EXPECT_TRUE(child.waitFor(0)) << "the wait ended before the child did";
}

// Without a descriptor the wait lasts its time, handling events meanwhile.
TEST(EventWaitTest, WithoutADescriptorTheTimeEndsTheWait) {
  int handled = 0;
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] { ++handled; });
  ticks.start(1);
  handleEventsUntilReadable(-1, 50);
  EXPECT_GT(handled, 0);
}

}  // namespace
}  // namespace tavisto
