/*
 * Fills the entry list from a list of paths, or sets it to a single entry row. Row 0 is never
 * written here: entries start at row 1, so n entries need a row count of n + 1. LoadEntries
 * reserves one row per path, then resolves and writes the paths in turn, correcting the row count
 * whenever a folder expands.
 */
#include "core/load_entries.h"

#include <string_view>
#include <utility>

#include "core/entry_list.h"
#include "core/file_system.h"
#include "core/name_order.h"
#include "core/path_parts.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "core/workspace.h"

namespace tavisto {

namespace {

// Cells outlive a smaller row count, so a drop has to empty these three columns itself, or a
// reused row would show values from an earlier edit.
void fillRow(EntryList& entries, int row, const CellText& folder, CellText name, LoadSource source) {
  entries.setCell(DIR_PATH, row, folder);
  entries.setCell(FILE_NAME, row, std::move(name));
  if (source == LoadSource::Drop) {
    entries.setCell(DIR_PATH_AFTER, row, CellText());
    entries.setCell(FILE_NAME_AFTER, row, CellText());
    entries.setCell(EDIT_STATE, row, CellText());
  }
}

// The status text while paths are read: %1 is the number of paths read, %2 the next row.
std::string counterText(LoadSource source) {
  return source == LoadSource::Drop ? translate("LoadEntries", "ドロップされたファイルを読み込み中... ( %1/%2 )")
                                    : translate("LoadEntries", "コマンドライン引数のファイルを読み込み中... ( %1/%2 )");
}

}  // namespace

void LoadEntries(Workspace& workspace, const std::vector<std::string>& paths, LoadSource source) {
  // Lives until the function returns, so handlers run by processEvents see the load counted in
  // stepsRunning.
  StepScope step(workspace);
  EntryList& entries = workspace.entries;
  UserInterface& ui = workspace.ui;
  const int n = static_cast<int>(paths.size());
  if (source == LoadSource::Drop) {
    ui.setBusyCursor(true);
    entries.setRowCount(2);
  }
  entries.setRowCount(n + 1);

  const std::string counter = counterText(source);
  std::string status;
  int r = 1;
  for (int i = 1; i <= n; ++i) {
    const std::string path = absolutePath(paths[static_cast<std::size_t>(i - 1)], workspace.currentFolder);
    // Read anew for each path, because a handler run by processEvents may switch the option during
    // the load.
    if (ui.option(Option::ConfigInDirectory) && workspace.fs.isDirectory(path)) {
      // A folder's entries are listed by name, as a file manager shows them.
      const CellText folder(withTrailingDelimiter(path));
      SortedNames names;
      workspace.fs.listDirectory(std::string(folder.view()), [&](std::string_view name) { names.add(name); });
      names.sort();
      // The folder already has one reserved row, so k names add k - 1: a count of 4 becomes 5 for
      // two names, and an empty folder gives its row back.
      entries.setRowCount(entries.rowCount() + static_cast<int>(names.size()) - 1);
      for (std::size_t at = 0; at < names.size(); ++at) {
        fillRow(entries, r, folder, CellText(names[at]), source);
        ++r;
      }
    } else {
      fillRow(entries, r, CellText(folderPart(path)), CellText(namePart(path)), source);
      ++r;
    }
    fillText(status, counter, {i, r});
    ui.setStatusText(status);
    ui.processEvents();
  }
  ui.setBusyCursor(false);
}

void NewNormalClick(Workspace& workspace) {
  workspace.runState = rsStopWait;
  workspace.entries.setRowCount(2);
}

}  // namespace tavisto
