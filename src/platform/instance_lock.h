#pragma once

#include <cstdint>
#include <string>

namespace tavisto {

/// An exclusive flock on a lock file, held until the object dies (the kernel drops it when
/// the process ends). Two guards use it:
/// - the single-instance guard, a lock file named after the guard in $XDG_RUNTIME_DIR, else
///   (no usable runtime folder) in the per-user folder "tavisto-" + user id of the system's
///   temporary folder, which must be a real folder of mode 0700 that the user owns;
/// - the program-folder guard, ".tavisto.lock" in the program folder, so that two copies never
///   work on one program folder whatever their runtime folders.
/// Lock files are opened without following links and without blocking, and must be regular
/// files; a guard file in a runtime or temporary folder must be the user's own.
class InstanceLock {
 public:
  enum class Result {
    Acquired,     // this process holds the guard
    HeldElsewhere,  // another copy runs
    Unavailable,  // the guard could not be taken for another reason (see error())
  };

  static constexpr const char* kName = "EX_Mutex@Tavisto#g3w J9";
  static constexpr const char* kProgramFolderLockName = ".tavisto.lock";

  InstanceLock() = default;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  /// Takes the single-instance guard in the given folder; when folder is empty, in the
  /// runtime folder, and when that cannot be used, in the per-user temporary folder (made
  /// with mode 0700 when missing).
  Result acquire(const std::string& folder = {});

  /// Takes the guard of a program folder (with or without its trailing '/'), creating its
  /// lock file when missing.
  Result lockProgramFolder(const std::string& folder);

  /// Gives the guard up at once, so that another copy can take it; nothing happens when it is
  /// not held.
  void release();

  /// The error number behind the last Unavailable result; 0 otherwise.
  int error() const { return m_error; }

  /// The folder whose guard file the last acquire() found (Acquired or HeldElsewhere), without
  /// a trailing '/'; empty before, and after an Unavailable result.
  const std::string& folder() const { return m_folder; }

  /// The per-user folder that holds the single-instance guard when there is no runtime
  /// folder: "tavisto-" + user id in the temporary folder.
  static std::string fallbackFolder(const std::string& tempDir, unsigned uid);

 private:
  /// Locks the file at path, taken in the folder open as folderFd (or in the current folder);
  /// ownGuard: it must belong to the user.
  Result lockFile(int folderFd, const std::string& path, bool ownGuard);

  std::intptr_t m_handle = -1;  // the system's handle of the locked file; -1 before acquire
  int m_error = 0;
  std::string m_folder;
};

}  // namespace tavisto
