#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace tavisto {

/// A process's state letter from /proc: 'R', 'S', 'Z' (ended, not yet reaped), ...; 0 once
/// the process is gone (reaped).
inline char processState(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

/// Whether the process has not ended yet.
inline bool isRunning(int pid) {
  char state = processState(pid);
  return state != 0 && state != 'Z' && state != 'X';
}

/// Waits up to the time until the process has ended (a zombie, or gone; with reaped, gone);
/// true if so.
inline bool endsWithin(int pid, int milliseconds, bool reaped = false) {
  for (int i = 0; i < milliseconds / 10; ++i) {
    char state = processState(pid);
    if (state == 0 || (!reaped && state == 'Z')) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

/// Waits up to five seconds until the process has ended (a zombie, or gone); true if so.
inline bool waitUntilEnded(int pid, bool reaped = false) { return endsWithin(pid, 5000, reaped); }

/// Waits up to five seconds until the process is gone: ended and reaped.
inline bool waitUntilGone(int pid) { return waitUntilEnded(pid, true); }

}  // namespace tavisto
