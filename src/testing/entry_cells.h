#pragma once

#include <string>
#include <vector>

#include "core/entry_list.h"

namespace tavisto {

/// The cells of one row of the list, shown or hidden, from DIR_PATH to EDIT_STATE.
std::vector<std::string> rowCells(const EntryList& entries, int row);

/// Makes the list hold one entry per row given, each as {DIR_PATH, FILE_NAME, DIR_PATH_AFTER,
/// FILE_NAME_AFTER}.
void setEntryRows(EntryList& entries, const std::vector<std::vector<std::string>>& rows);

/// One column of the shown entries, rows 1 to rowCount() - 1.
std::vector<std::string> columnCells(const EntryList& entries, Column column);

}  // namespace tavisto
