/*
 * Answers which file, by device and inode, stands under a name, keeping two folders open so that
 * repeated lookups need not resolve the folder's path again. look opens folders and works through
 * their descriptors; lookAtFolder reuses an open one and otherwise stats the path, keeping that
 * answer in a second pair of slots. Both kinds of slot remember failures too, until they are
 * displaced or forget clears them, so fresh facts about a folder need a forget first.
 */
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
  // The object owns its descriptors; a copy would close them a second time.
  FolderProbe(const FolderProbe&) = delete;
  FolderProbe& operator=(const FolderProbe&) = delete;
  ~FolderProbe() override { forget(); }

  PathFacts look(std::string_view folderPath, std::string_view name) override {
    const Folder& folder = opened(folderPath);
    PathFacts facts;
    if (folder.fd < 0) {
      facts.state = PathFacts::State::FolderMissing;
      return facts;
    }
    facts.folderDevice = folder.device;
    // fstatat needs a terminated string, which a string_view does not promise.
    m_name.assign(name);
    struct stat info;
    // Any failure, not just ENOENT, leaves the state as PathFacts starts out, with folderDevice
    // already set.
    if (::fstatat(folder.fd, m_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return facts;
    facts.state = PathFacts::State::Present;
    facts.device = info.st_dev;
    facts.inode = info.st_ino;
    return facts;
  }

  PathFacts lookAtFolder(std::string_view folderPath) override {
    for (const Folder& folder : m_folders) {
      if (folder.used && folder.path == folderPath) return folderFacts(folder);
    }
    // A folder that is not open is looked at by its path, without opening it; the last two
    // looked at so are kept.
    for (const Looked& looked : m_looked) {
      if (looked.used && looked.path == folderPath) return looked.facts;
    }
    // A hit above leaves this index alone, so slots are replaced in the order they were filled:
    // after A, B and A again, C takes the place of A.
    m_latestLooked = 1 - m_latestLooked;
    Looked& looked = m_looked[m_latestLooked];
    looked.used = true;
    looked.path.assign(folderPath);
    looked.facts = PathFacts{};
    looked.facts.state = PathFacts::State::FolderMissing;
    struct stat info;
    // stat follows links, so a link to a folder counts as that folder, just as it does when
    // opened() opens it.
    if (::stat(looked.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      looked.facts.state = PathFacts::State::Present;
      looked.facts.device = info.st_dev;
      looked.facts.inode = info.st_ino;
      looked.facts.folderDevice = info.st_dev;
    }
    return looked.facts;
  }

  void forget() override {
    for (Folder& folder : m_folders) closeFolder(folder);
    m_looked = {};
  }

 private:
  struct Folder {
    std::string path;
    int fd = -1;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool used = false;
  };

  static PathFacts folderFacts(const Folder& folder) {
    PathFacts facts;
    if (folder.fd < 0) {
      facts.state = PathFacts::State::FolderMissing;
      return facts;
    }
    facts.state = PathFacts::State::Present;
    facts.device = folder.device;
    facts.inode = folder.inode;
    facts.folderDevice = folder.device;
    return facts;
  }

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
    // With two slots, the one that is not the latest is the older: after A, B and A again, C
    // closes B.
    m_latest = 1 - m_latest;
    Folder& folder = m_folders[m_latest];
    closeFolder(folder);
    folder.used = true;
    folder.path.assign(path);
    // O_PATH needs no read permission on the folder, and its descriptor is enough for fstat and
    // fstatat.
    folder.fd = ::open(folder.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat info;
    if (folder.fd >= 0 && ::fstat(folder.fd, &info) == 0) {
      folder.device = info.st_dev;
      folder.inode = info.st_ino;
    } else if (folder.fd >= 0) {
      ::close(folder.fd);
      folder.fd = -1;
    }
    return folder;
  }

  std::array<Folder, 2> m_folders{};
  std::size_t m_latest = 0;
  // A folder looked at alone that was not open.
  struct Looked {
    std::string path;
    PathFacts facts;
    bool used = false;
  };
  std::array<Looked, 2> m_looked{};
  std::size_t m_latestLooked = 0;
  std::string m_name;
};

}  // namespace

std::unique_ptr<PathProbe> openFolderProbe() { return std::make_unique<FolderProbe>(); }

}  // namespace tavisto
