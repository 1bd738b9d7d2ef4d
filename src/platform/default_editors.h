#pragma once

#include <string>
#include <vector>

namespace tavisto {

/// The three editor paths offered when the editor history is empty: the first three of
/// "gedit --standalone", "kate --block", "mousepad --disable-server",
/// "gnome-text-editor --standalone" and "xterm -e vi" whose program is found along PATH,
/// filled up in that order with those not found. Worked out once, on the first call.
const std::vector<std::string>& defaultEditorPaths();

/// The same for a given value of PATH (folders separated by ':'; an empty entry is the
/// current folder).
std::vector<std::string> defaultEditorPathsFor(const std::string& pathVariable);

}  // namespace tavisto
