#pragma once

namespace tavisto {

/// Milliseconds of a steady clock that is cheap to read (a few nanoseconds, no system call)
/// and as fine as the system's tick (1 to 10 ms): enough to cut a long step into slices.
/// The window reads it once per item of its long steps; everything else times itself with
/// std::chrono::steady_clock, which costs about 8 times as much a read (some 50 ns against
/// 7 on a virtual machine's clock) and would make writing or reading back the edit file of
/// 100,000 entries about a fifth slower.
long long coarseMilliseconds();

}  // namespace tavisto
