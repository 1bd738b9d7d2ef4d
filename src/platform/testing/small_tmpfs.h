#pragma once

#include <sys/mount.h>

#include <string>

namespace tavisto {

/// A small tmpfs mounted over a folder for as long as it lives, for tests of a full disk.
/// Mounting needs CAP_SYS_ADMIN: where it fails, mounted() is false and the test skips.
class SmallTmpfs {
 public:
  SmallTmpfs(const std::string& folder, const char* size) : m_folder(folder) {
    const std::string options = std::string("size=") + size + ",mode=0700";
    m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallTmpfs() {
    if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool mounted() const { return m_mounted; }

 private:
  std::string m_folder;
  bool m_mounted = false;
};

}  // namespace tavisto
