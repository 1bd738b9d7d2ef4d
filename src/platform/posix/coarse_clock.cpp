/*
 * Gives monotonic milliseconds from the cheap coarse clock, or from the precise one if that fails.
 */
#include "platform/coarse_clock.h"

#include <time.h>

namespace tavisto {

long long coarseMilliseconds() {
  timespec now;
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

}  // namespace tavisto
