#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavisto {

/// A child process started by the program. Waiting on it sleeps in the kernel. Every child
/// is reaped: when the object goes before the child has ended, the child is reaped as soon
/// as it ends, without the program waiting for it.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// Starts the program words[0] with the arguments words (words[0] included) in the
  /// program's own environment and current folder. A program name without '/' is looked up
  /// along PATH. The child inherits no open file but standard input, output and error.
  /// Returns 0, or the error number of the failed start (ENOENT when the program is not
  /// found, EACCES when it cannot be executed, EINVAL for no words). Only once per object.
  int start(const std::vector<std::string>& words);

  /// The process id; 0 before a successful start.
  int pid() const { return m_pid; }

  /// Sleeps until the child ends or the time passes. True once the child has ended (it is
  /// then reaped), and when the wait itself fails, which counts as the end too.
  bool waitFor(int milliseconds);

  /// Whether an earlier wait has seen the end.
  bool hasEnded() const { return m_ended; }

  /// A descriptor that becomes readable once the child has ended, for an event loop to watch
  /// beside its own; -1 where the system gives none (then waitFor looks every 100 ms). It stays
  /// the child's for as long as this object lives.
  int endDescriptor() const { return static_cast<int>(m_waitHandle); }

  /// For tests and benchmarks: when not allowed, waits look and sleep in turn, as where the
  /// system gives no handle to wait on a child with (a Linux kernel without pidfd).
  static void setPidfdAllowed(bool allowed);

 private:
  bool reapIfEnded();

  int m_pid = 0;
  std::intptr_t m_waitHandle = -1;  // the system's handle to wait on the child; -1 for none
  bool m_ended = false;
  bool m_reaped = false;
};

/// Sleeps until the descriptor is readable or the time passes; a descriptor of -1 sleeps the
/// whole time. Interrupted by a signal, it goes on sleeping.
void waitUntilReadable(int descriptor, int milliseconds);

}  // namespace tavisto
