#pragma once

#include <string>
#include <vector>

namespace tavisto {

struct Workspace;

/// Where the paths of an editing cycle came from.
enum class LoadSource { Drop, CommandLine };

/// Replaces the entries of the list with the given paths, in their order. With
/// ConfigInDirectory on, a path naming a folder stands for the entries directly inside it.
/// Reports no error: a path that names nothing is listed like a file.
void LoadEntries(Workspace& workspace, const std::vector<std::string>& paths, LoadSource source);

/// The hidden New command: stops a running editor wait and shows one entry row, whose cells
/// stay as they were.
void NewNormalClick(Workspace& workspace);

}  // namespace tavisto
