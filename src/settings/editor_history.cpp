#include "settings/editor_history.h"

namespace tavisto {

void UpdateEditorHistory(EditorHistory& history, const std::string& currentEditorPath) {
  std::vector<std::string>& items = history.items;
  const std::string& first = items.empty() ? std::string() : items.front();
  if (currentEditorPath == first) return;
  // A copy first: the path may be the very item that is about to be deleted.
  std::string path = currentEditorPath;
  if (!items.empty() && static_cast<long long>(items.size()) >= history.capacity) items.pop_back();
  items.insert(items.begin(), std::move(path));
}

}  // namespace tavisto
