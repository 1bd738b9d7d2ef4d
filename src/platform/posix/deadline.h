#pragma once

#include <algorithm>
#include <chrono>

namespace tavisto {

// The waits in this folder and beside it (dbus/, x11/) end at a deadline of the steady clock.

/// Whole milliseconds left until the deadline, rounded up so that no wait ends before it; 0
/// once it has passed. The deadlines are seconds away at most, well within an int.
inline int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::max<decltype(left)>(0, left));
}

}  // namespace tavisto
