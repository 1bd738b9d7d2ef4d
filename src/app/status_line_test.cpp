/*
 * Checks the status line's throttling from outside: a first text appears at once, a burst is
 * thinned out but ends with its last text, and bytes that are not UTF-8 still show.
 */
#include "app/status_line.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <string>

namespace tavisto {
namespace {

// A throttled text appears only when the line's timer fires, so events are handled while waiting.
bool shownWithin(StatusLine& line, const QString& text, int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (line.text() != text && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return line.text() == text;
}

TEST(StatusLineTest, AFirstTextIsShownAtOnce) {
  StatusLine line;
  line.setStatusText("エディタの終了を待機中...");
  EXPECT_EQ(line.text(), QString("エディタの終了を待機中..."));
  EXPECT_EQ(line.statusText(), line.text());
}

TEST(StatusLineTest, ABurstOfTextsRepaintsAFewTimesAndEndsWithTheLast) {
  StatusLine line;
  QElapsedTimer elapsed;
  elapsed.start();
  int updates = 0;
  QString shown = line.text();
  std::string text;
  for (int i = 1; i <= 100000; ++i) {
    text = "読み込み中... ( " + std::to_string(i) + " )";
    line.setStatusText(text);
    ASSERT_EQ(line.statusText(), QString::fromStdString(text));
    // Lets the timer fire during the burst; setting texts alone would leave the first one
    // standing.
    if (i % 1000 == 0) QCoreApplication::processEvents();  // as a long step does
    if (line.text() != shown) {
      shown = line.text();
      ++updates;
    }
  }
  // At most one update per 16 ms, and one at the start.
  EXPECT_LE(updates, elapsed.elapsed() / 16 + 2);
  EXPECT_TRUE(shownWithin(line, QString("読み込み中... ( 100000 )"), 2000)) << line.text().toStdString();
}

TEST(StatusLineTest, TextsThatAreNotUtf8AreShownWithReplacementCharacters) {
  StatusLine line;
  // The literal is split because "\xffb" would read the b as another hex digit.
  line.setStatusText(std::string("a\xff" "b", 3));
  EXPECT_TRUE(shownWithin(line, QString("a\uFFFDb"), 2000)) << line.text().toStdString();
}

}  // namespace
}  // namespace tavisto
