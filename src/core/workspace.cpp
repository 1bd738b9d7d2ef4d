#include "core/workspace.h"

#include <algorithm>

namespace tavisto {

bool Workspace::isOwnFile(std::string_view path) const {
  const std::string history = undoHistoryFolder();
  if (path.starts_with(history) || path == std::string_view(history).substr(0, history.size() - 1)) return true;
  for (const std::string& own : {editFilePath(), undoOldPath(), undoNewPath(), nextUndoOldPath(),
                                 nextUndoNewPath(), lockFilePath()}) {
    if (path == own) return true;
  }
  return std::find(ownFiles.begin(), ownFiles.end(), path) != ownFiles.end();
}

}  // namespace tavisto
