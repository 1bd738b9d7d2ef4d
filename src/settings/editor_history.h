#pragma once

#include <string>
#include <vector>

namespace tavisto {

/// The editor paths offered by the editor path's combo box, most recent first, and the
/// capacity that bounds them when a path is added. Items may repeat, and the history may hold
/// more items than the capacity (the default editor paths are three whatever the capacity).
struct EditorHistory {
  std::vector<std::string> items;
  int capacity = 10;
};

/// Puts the current editor path at the top of the history unless it already is item 0
/// (compared byte for byte; item 0 of an empty history is empty text). A full history first
/// loses its last item, one item only. Other copies of the path stay where they are.
void UpdateEditorHistory(EditorHistory& history, const std::string& currentEditorPath);

}  // namespace tavisto
