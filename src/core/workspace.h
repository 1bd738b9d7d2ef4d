#pragma once

#include <string>

namespace tavisto {

class EntryList;
class FileSystem;
class UserInterface;

/// What every operation of the core works on: the entry list, the window and the file system,
/// the program folder (with its trailing '/') where the edit and undo files live, and the
/// current folder in which the relative paths that are loaded are made absolute (when it is
/// empty, they stay relative).
struct Workspace {
  EntryList& entries;
  UserInterface& ui;
  FileSystem& fs;
  std::string programFolder;
  std::string currentFolder{};
  /// How many steps that handle window events between items (loading, writing or reading
  /// the edit file, loading the undo files) are running; the window holds back commands
  /// that would change the list or the files under them until they end.
  int stepsRunning = 0;

  std::string editFilePath() const { return programFolder + "~tmp.txt"; }
  std::string undoOldPath() const { return programFolder + "~tmp_old.txt"; }
  std::string undoNewPath() const { return programFolder + "~tmp_new.txt"; }
};

/// Counts a step as running for as long as it lives.
class StepScope {
 public:
  explicit StepScope(Workspace& workspace) : m_workspace(workspace) { ++m_workspace.stepsRunning; }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;
  ~StepScope() { --m_workspace.stepsRunning; }

 private:
  Workspace& m_workspace;
};

}  // namespace tavisto
