/*
 * Chooses where the program's files live: beside the executable when that folder is writable,
 * otherwise in a per-user data folder made on demand. programFilesFor decides from the values
 * passed in, while the getters for folder and settings share one result worked out on first use,
 * so later changes to HOME or XDG_DATA_HOME do not move them. The current folder is asked for
 * afresh on each call.
 */
#include "platform/program_folder.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/path_parts.h"

namespace tavisto {

namespace {

// Links are resolved, so a program started through a link gets the folder of the real file; a
// failure gives an empty path, which leads to the per-user folder.
std::string executablePath() {
  char buffer[PATH_MAX];
  if (::realpath("/proc/self/exe", buffer) == nullptr) return {};
  return buffer;
}

// Creates every missing folder of path with mode 0700.
void makeFolders(const std::string& path) {
  // The search starts at 1 to skip the root: /a/b makes /a, then /a/b. Folders that exist already
  // just make mkdir fail, which is ignored.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
}

const ProgramFiles& programFiles() {
  static const ProgramFiles files =
      programFilesFor(executablePath(), ::getenv("XDG_DATA_HOME"), ::getenv("HOME"));
  return files;
}

}  // namespace

ProgramFiles programFilesFor(const std::string& executable, const char* xdgDataHome,
                             const char* home) {
  std::string folder(folderPart(executable));
  std::string name(namePart(executable));
  std::string settingsName = std::string(nameWithoutExtension(name)) + ".ini";
  if (!folder.empty() && ::access(folder.c_str(), W_OK) == 0) {
    return {folder, folder + settingsName};
  }
  std::string data;
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    data = withTrailingDelimiter(xdgDataHome);
  } else {
    // A HOME of /home/u gives /home/u/.local/share/.
    data = withTrailingDelimiter(home != nullptr && home[0] != '\0' ? home : "/tmp") + ".local/share/";
  }
  std::string userFolder = data + "tavisto";
  makeFolders(userFolder);
  return {userFolder + "/", userFolder + "/tavisto.ini"};
}

const std::string& programFolder() { return programFiles().folder; }

const std::string& executableFilePath() {
  static const std::string path = executablePath();
  return path;
}

std::string currentFolder() {
  std::string path(PATH_MAX, '\0');
  if (getcwd(path.data(), path.size()) == nullptr) return {};
  // Cuts the buffer at the terminator getcwd wrote, dropping the padding.
  path.resize(std::char_traits<char>::length(path.c_str()));
  return path;
}

const std::string& settingsFilePath() { return programFiles().settingsFile; }

}  // namespace tavisto
