#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_system.h"
#include "core/rename_plan.h"
#include "core/row_check.h"

namespace tavisto {

struct Workspace;

/// The program's own files and folders as the disk knows them, by device and number, so that a
/// path that names one by another spelling (through a link, with "..", a bind mount) is known
/// as well as the spelling the workspace gives: the files of the program folder and its history
/// folder with everything in it, the executable and the settings file, and the program folder
/// with every folder above it (those the system reaches by "..", and those, links included,
/// that the program folder's path spells). The identities are looked up at the first question
/// and kept until lookAgain(); the paths asked about are looked at through a probe of its own.
/// A place that cannot be looked at is taken for none of the program's.
class OwnPlaces {
 public:
  explicit OwnPlaces(const Workspace& workspace);
  ~OwnPlaces();
  OwnPlaces(const OwnPlaces&) = delete;
  OwnPlaces& operator=(const OwnPlaces&) = delete;

  /// OwnFolder when the path names the program folder or a folder above it, OwnFile when it
  /// names one of the program's files or a path in its history folder (whether that is there
  /// or not), Rename when it names none of them. Costs no system call for a path whose folder
  /// was looked at last and holds none of the program's places.
  RowCheck kindOf(SplitPath path);
  /// The kind of a row's move: its old path's, or else its new path's.
  RowCheck kindOf(SplitPath from, SplitPath to);

  /// The program's files changed place (the history folder was made): the identities are looked
  /// up again at the next question.
  void lookAgain();
  /// A move was made: each folder is looked at anew, as a path may now lead elsewhere.
  void moved() { m_probe->forget(); }

 private:
  struct Identity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
  };

  void lookUp();
  void lookUpFiles();
  static bool holds(const std::vector<Identity>& identities, Identity identity);

  const Workspace& m_workspace;
  std::unique_ptr<PathProbe> m_probe;
  bool m_lookedUp = false;
  bool m_filesLookedUp = false;
  std::vector<Identity> m_programFolder;  // none or one
  std::vector<Identity> m_historyFolder;  // none or one
  // Folders in which a path is looked at itself: those that hold one of the program's places.
  std::vector<Identity> m_watched;
  std::vector<Identity> m_above;  // the program folder and the folders (and links) above it
  std::vector<Identity> m_files;  // the program's files as they are now
  std::vector<std::pair<Identity, std::string>> m_elsewhere;  // the folder and name of the executable, the settings file
  std::string m_path;  // a path put together, kept for its capacity
};

}  // namespace tavisto
