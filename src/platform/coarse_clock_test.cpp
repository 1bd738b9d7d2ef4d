#include "platform/coarse_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tavisto {
namespace {

TEST(CoarseClockTest, NeverGoesBackAndFollowsTheTimePassed) {
  const long long start = coarseMilliseconds();
  long long last = start;
  for (int i = 0; i < 100000; ++i) {
    const long long now = coarseMilliseconds();
    ASSERT_GE(now, last);
    last = now;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // The tick is at most 10 ms, so 60 ms of sleep show as at least 50.
  EXPECT_GE(coarseMilliseconds() - start, 50);
}

}  // namespace
}  // namespace tavisto
