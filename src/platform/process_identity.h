#pragma once

#include <cstdint>

namespace tavisto {

/// When the process with the given id started, in the system's own units (clock ticks since
/// the system started, on Linux); 0 when there is no such process (also once it has ended and
/// been reaped) or the system does not tell. A process id may name another process after the
/// first has gone, but never with the same start: the pair names one process.
std::uint64_t processStartTime(int pid);

}  // namespace tavisto
