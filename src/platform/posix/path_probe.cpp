#include "platform/path_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <utility>

namespace tavisto {

namespace {

class FolderProbe : public PathProbe {
 public:
  FolderProbe() = default;
  FolderProbe(const FolderProbe&) = delete;
  FolderProbe& operator=(const FolderProbe&) = delete;
  ~FolderProbe() override {
    for (Folder& folder : m_folders) closeFolder(folder);
  }

  PathFacts look(std::string_view folderPath, std::string_view name) override {
    const Folder& folder = opened(folderPath);
    PathFacts facts;
    if (folder.fd < 0) {
      facts.state = PathFacts::State::FolderMissing;
      return facts;
    }
    facts.folderDevice = folder.device;
    m_name.assign(name);
    struct stat info;
    if (::fstatat(folder.fd, m_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return facts;
    facts.state = PathFacts::State::Present;
    facts.device = info.st_dev;
    facts.inode = info.st_ino;
    return facts;
  }

 private:
  struct Folder {
    std::string path;
    int fd = -1;
    unsigned long long device = 0;
    bool used = false;
  };

  static void closeFolder(Folder& folder) {
    if (folder.fd >= 0) ::close(folder.fd);
    folder = Folder{};
  }

  // The folder's entry, opening it in place of the one used less recently when needed.
  const Folder& opened(std::string_view path) {
    for (std::size_t i = 0; i < m_folders.size(); ++i) {
      if (m_folders[i].used && m_folders[i].path == path) {
        m_latest = i;
        return m_folders[i];
      }
    }
    m_latest = 1 - m_latest;
    Folder& folder = m_folders[m_latest];
    closeFolder(folder);
    folder.used = true;
    folder.path.assign(path);
    folder.fd = ::open(folder.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat info;
    if (folder.fd >= 0 && ::fstat(folder.fd, &info) == 0) {
      folder.device = info.st_dev;
    } else if (folder.fd >= 0) {
      ::close(folder.fd);
      folder.fd = -1;
    }
    return folder;
  }

  std::array<Folder, 2> m_folders{};
  std::size_t m_latest = 0;
  std::string m_name;
};

}  // namespace

std::unique_ptr<PathProbe> openFolderProbe() { return std::make_unique<FolderProbe>(); }

}  // namespace tavisto
