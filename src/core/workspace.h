#pragma once

#include <string>

namespace tavisto {

class EntryList;
class FileSystem;
class UserInterface;

/// What every operation of the core works on: the entry list, the window and the file system,
/// and the program folder (with its trailing '/') where the edit and undo files live.
struct Workspace {
  EntryList& entries;
  UserInterface& ui;
  FileSystem& fs;
  std::string programFolder;

  std::string editFilePath() const { return programFolder + "~tmp.txt"; }
  std::string undoOldPath() const { return programFolder + "~tmp_old.txt"; }
  std::string undoNewPath() const { return programFolder + "~tmp_new.txt"; }
};

}  // namespace tavisto
