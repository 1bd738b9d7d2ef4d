#pragma once

namespace tavisto {

/// Milliseconds of a steady clock that is cheap to read (a few nanoseconds, no system call)
/// and as fine as the system's tick (1 to 10 ms): enough to cut a long step into slices.
long long coarseMilliseconds();

}  // namespace tavisto
