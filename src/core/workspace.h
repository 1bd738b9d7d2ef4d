#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/options.h"

namespace tavisto {

class EntryList;
class RenameCheck;
class FileSystem;
class UserInterface;

/// What every operation of the core works on: the entry list, the window and the file system,
/// the program folder (with its trailing '/') where the edit and undo files live, the current
/// folder in which the relative paths that are loaded are made absolute (when it is empty,
/// they stay relative), and the run-state word.
struct Workspace {
  EntryList& entries;
  /// The window; its owner may point it at another one between steps.
  std::reference_wrapper<UserInterface> ui;
  FileSystem& fs;
  std::string programFolder;
  std::string currentFolder{};
  /// How many steps that handle window events between items (loading, writing or reading
  /// the edit file, loading the undo files, the rename run) are running; the window holds back commands
  /// that would change the list or the files under them until they end.
  int stepsRunning = 0;
  /// Whether a rename run is under way (it is a step too): its list's cells must not be
  /// edited, and a second run is refused rather than queued.
  bool renameRunning = false;
  /// The program's own files outside the names below (the executable, the settings file),
  /// as absolute paths.
  std::vector<std::string> ownFiles{};
  /// The run-state word (rsNormal, rsNoSave, rsStopWait, rsClosing): read by the editor wait,
  /// which a word above rsNoSave stops, and by the window's close handling.
  int runState = rsNormal;
  /// The check that the window shows, brought up to the list as it is now and completed with
  /// the disk (null when the window keeps none, or without this function): the rename run's
  /// question counts its rows, so that the question and the window say the same.
  std::function<const RenameCheck*()> shownCheck{};

  // The names of the program's files in the program folder.
  static constexpr std::string_view kEditFile = "~tmp.txt";
  static constexpr std::string_view kUndoOld = "~tmp_old.txt";
  static constexpr std::string_view kUndoNew = "~tmp_new.txt";
  static constexpr std::string_view kNextUndoOld = "~tmp_old.next.txt";
  static constexpr std::string_view kNextUndoNew = "~tmp_new.next.txt";
  static constexpr std::string_view kUndoHistory = "undo";
  static constexpr std::string_view kLockFile = ".tavisto.lock";
  static constexpr std::string_view kInFlight = "~tmp_inflight.txt";
  static constexpr std::string_view kFoldUndoOld = "~tmp_old.fold.txt";
  static constexpr std::string_view kFoldUndoNew = "~tmp_new.fold.txt";

  std::string editFilePath() const { return inProgramFolder(kEditFile); }
  std::string undoOldPath() const { return inProgramFolder(kUndoOld); }
  std::string undoNewPath() const { return inProgramFolder(kUndoNew); }
  /// Where a rename run writes its record until its first move puts it in place.
  std::string nextUndoOldPath() const { return inProgramFolder(kNextUndoOld); }
  std::string nextUndoNewPath() const { return inProgramFolder(kNextUndoNew); }
  /// The folder that keeps the records that earlier runs replaced (with its trailing '/').
  std::string undoHistoryFolder() const { return inProgramFolder(kUndoHistory) + '/'; }
  std::string lockFilePath() const { return inProgramFolder(kLockFile); }
  /// Where a rename run notes a move it is about to make (see Journal::noteInFlight).
  std::string inFlightPath() const { return inProgramFolder(kInFlight); }
  /// Where a record is written anew, whole, before it replaces the one it folds a move into
  /// (see settleInterruptedRun).
  std::string foldUndoOldPath() const { return inProgramFolder(kFoldUndoOld); }
  std::string foldUndoNewPath() const { return inProgramFolder(kFoldUndoNew); }

  /// Whether the path names one of the program's own files (the files above, anything in the
  /// history folder, ownFiles), which a rename run never moves. Paths are compared as text;
  /// OwnPlaces knows them by their identity on the disk.
  bool isOwnFile(std::string_view path) const;
  /// Whether a name in the program folder is one of the program's files or its history folder.
  static bool isOwnName(std::string_view name);

 private:
  std::string inProgramFolder(std::string_view name) const { return programFolder + std::string(name); }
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

/// Marks a rename run as under way for as long as it lives.
class RenameRunScope {
 public:
  explicit RenameRunScope(Workspace& workspace) : m_workspace(workspace), m_was(workspace.renameRunning) {
    m_workspace.renameRunning = true;
  }
  RenameRunScope(const RenameRunScope&) = delete;
  RenameRunScope& operator=(const RenameRunScope&) = delete;
  ~RenameRunScope() { m_workspace.renameRunning = m_was; }

 private:
  Workspace& m_workspace;
  bool m_was;
};

}  // namespace tavisto
