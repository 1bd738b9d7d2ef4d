#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace tavisto {

/// Sets an inode flag (FS_IMMUTABLE_FL, FS_APPEND_FL), as chattr does, for as long as it lives.
/// Where the file system keeps no such flags (tmpfs, overlay) or the process may not set them,
/// set() is false and the test skips.
class FileFlag {
 public:
  FileFlag(const std::string& path, int flag) : m_path(path), m_flag(flag) { m_set = change(true); }
  ~FileFlag() {
    if (m_set) change(false);
  }
  FileFlag(const FileFlag&) = delete;
  FileFlag& operator=(const FileFlag&) = delete;
  bool set() const { return m_set; }

 private:
  bool change(bool on) {
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | m_flag : flags & ~m_flag;
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::string m_path;
  int m_flag;
  bool m_set = false;
};

}  // namespace tavisto
