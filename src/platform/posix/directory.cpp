#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>

namespace tavisto {

bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool listDirectory(const std::string& folder, const std::function<void(std::string_view)>& visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    visit(name);
  }
  ::closedir(dir);
  return true;
}

}  // namespace tavisto
