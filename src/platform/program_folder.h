#pragma once

#include <string>

namespace tavisto {

/// The folder (with its trailing '/') where the edit file, the undo files and the settings
/// file live: the running executable's folder, or the per-user data folder
/// ($XDG_DATA_HOME/tavisto/, created with mode 0700) when the executable's folder is not
/// writable at start. Worked out once, on the first call.
const std::string& programFolder();

/// The settings file: the executable's path with its extension changed to ".ini"
/// ("tavisto.ini" for "tavisto"), in the program folder.
const std::string& settingsFilePath();

/// The running executable's path with links resolved; empty when it cannot be found.
const std::string& executableFilePath();

/// The process's current folder, in which relative paths given to the program are taken;
/// empty when it cannot be found (it was removed, or its path is too long).
std::string currentFolder();

/// The rule behind both, for a given executable path and environment.
struct ProgramFiles {
  std::string folder;
  std::string settingsFile;
};
ProgramFiles programFilesFor(const std::string& executablePath, const char* xdgDataHome,
                             const char* home);

}  // namespace tavisto
