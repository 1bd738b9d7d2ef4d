#pragma once

#include <string>

namespace tavisto {

struct Workspace;

/// The rename run: moves every entry whose new path differs from its old path (never one of
/// the program's own files), marks each row with its result, journals every success in the
/// undo files (see Journal) and sums the run up in the status line. A run whose only moves
/// were those of cycles that could not complete, all moved back, leaves the last record in
/// place. Returns the number of failed moves (0 when the user cancels). Raises Error when the
/// undo files cannot be created or written.
int ExecuteRename(Workspace& workspace);

/// The mark the rename run writes into the result cell of a row whose move failed, in the
/// user's language.
std::string failedRenameMark();

}  // namespace tavisto
