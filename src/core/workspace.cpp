#include "core/workspace.h"

#include <algorithm>

namespace tavisto {

bool Workspace::isOwnFile(std::string_view path) const {
  // Asked for every row of a rename run, twice: compared in place, without building paths.
  if (path.starts_with(programFolder)) {
    const std::string_view name = path.substr(programFolder.size());
    if (name.starts_with(kUndoHistory) && (name.size() == kUndoHistory.size() || name[kUndoHistory.size()] == '/')) {
      return true;
    }
    if (isOwnName(name)) return true;
  }
  return std::find(ownFiles.begin(), ownFiles.end(), path) != ownFiles.end();
}

bool Workspace::isOwnName(std::string_view name) {
  for (std::string_view own :
       {kEditFile, kUndoOld, kUndoNew, kNextUndoOld, kNextUndoNew, kFoldUndoOld, kFoldUndoNew, kUndoHistory, kLockFile,
        kInFlight}) {
    if (name == own) return true;
  }
  return false;
}

}  // namespace tavisto
