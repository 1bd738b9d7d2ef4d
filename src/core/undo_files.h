#pragma once

namespace tavisto {

struct Workspace;

/// Loads the undo files into the entry list with old and new swapped, so that the next rename
/// run moves every file back. Raises Error when either file cannot be opened or read; the
/// list is then unchanged.
void LoadUndoFiles(Workspace& workspace);

}  // namespace tavisto
