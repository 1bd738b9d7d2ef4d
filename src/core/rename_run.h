#pragma once

namespace tavisto {

struct Workspace;

/// The rename run: moves every entry whose new path differs from its old path, marks each
/// row with its result, journals every success in the undo files and sums the run up in the
/// status line. Returns the number of failed moves (0 when the user cancels). Raises Error
/// when the undo files cannot be created or written.
int ExecuteRename(Workspace& workspace);

}  // namespace tavisto
