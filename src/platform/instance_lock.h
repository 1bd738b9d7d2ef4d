#pragma once

#include <cstdint>
#include <string>

namespace tavisto {

/// The single-instance guard: an exclusive flock on a lock file named after the guard, in
/// $XDG_RUNTIME_DIR, else in the system's temporary folder with "-" and the user id appended
/// (opened without following links and refused unless the user owns it). The kernel drops
/// the lock when the process ends.
class InstanceLock {
 public:
  enum class Result {
    Acquired,     // this process holds the guard
    HeldElsewhere,  // another copy runs
    Unavailable,  // the guard could not be taken for another reason: run without it
  };

  static constexpr const char* kName = "EX_Mutex@Tavisto#g3w J9";

  InstanceLock() = default;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  /// Takes the guard in the given folder (the runtime folder when empty).
  Result acquire(const std::string& folder = {});

  /// The lock file's path for the runtime folder and user id as the environment gives them.
  static std::string lockPath(const char* runtimeDir, const std::string& tempDir, unsigned uid);

 private:
  std::intptr_t m_handle = -1;  // the system's handle of the locked file; -1 before acquire
};

}  // namespace tavisto
