#include "core/undo_files.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_list.h"
#include "core/decimal_text.h"
#include "core/file_error.h"
#include "core/file_system.h"
#include "core/folder_cells.h"
#include "core/line_reader.h"
#include "core/path_parts.h"
#include "core/user_interface.h"
#include "core/workspace.h"

namespace tavisto {

namespace {

std::unique_ptr<InputFile> openUndoFile(FileSystem& fs, const std::string& path) {
  Opened<InputFile> opened = fs.openFile(path);
  if (!opened.file) throwFileError(fs, opened.error);
  return std::move(opened.file);
}

// The lines of a file, end to end in one buffer rather than in a string each.
class Lines {
 public:
  std::size_t size() const { return m_ends.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
    return std::string_view(m_bytes).substr(begin, m_ends[i] - begin);
  }
  void add(std::string_view line) {
    m_bytes += line;
    m_ends.push_back(m_bytes.size());
  }

 private:
  std::string m_bytes;
  std::vector<std::size_t> m_ends;
};

// Both files are read whole before the list changes, so that a failed read leaves it as it was.
Lines readLines(FileSystem& fs, InputFile& file) {
  Lines lines;
  LineReader reader(file);
  std::string line;
  while (reader.next(line)) lines.add(line);
  if (reader.error() != 0) throwFileError(fs, reader.error());
  return lines;
}

}  // namespace

void LoadUndoFiles(Workspace& workspace) {
  StepScope step(workspace);
  EntryList& entries = workspace.entries;
  UserInterface& ui = workspace.ui;
  FileSystem& fs = workspace.fs;

  std::unique_ptr<InputFile> newFile = openUndoFile(fs, workspace.undoNewPath());
  std::unique_ptr<InputFile> oldFile = openUndoFile(fs, workspace.undoOldPath());
  const Lines newLines = readLines(fs, *newFile);
  newFile.reset();
  const Lines oldLines = readLines(fs, *oldFile);
  oldFile.reset();

  // One status buffer and one cell per shared folder, not an allocation or two per line.
  std::string status;
  auto setCounter = [&ui, &status](std::string_view text, int i) {
    status.assign(text);
    appendDecimal(status, i);
    status += " )";
    ui.setStatusText(status);
  };
  FolderCells folders;
  // Paths journalled before they were made absolute are taken in the current folder.
  std::string cleaned;
  auto absolute = [&](std::string_view line) -> std::string_view {
    if (isAbsoluteAndClean(line)) return line;
    cleaned = absolutePath(line, workspace.currentFolder);
    return cleaned;
  };

  entries.setRowCount(2);
  for (std::size_t k = 0; k < newLines.size(); ++k) {
    const std::string_view line = absolute(newLines[k]);
    const int i = static_cast<int>(k) + 1;
    setCounter("Undoファイル(オリジナル)から読み込み中... ( ", i);
    entries.setCell(DIR_PATH, i, folders.cellFor(folderPart(line)));
    entries.setCell(FILE_NAME, i, namePart(line));
    entries.setCell(ROW_COUNT, i, std::to_string(i));
    entries.setCell(DIR_PATH_AFTER, i, CellText());
    entries.setCell(FILE_NAME_AFTER, i, CellText());
    entries.setCell(EDIT_STATE, i, CellText());
    ui.processEvents();
    entries.setRowCount(entries.rowCount() + 1);
  }

  for (std::size_t k = 0; k < oldLines.size(); ++k) {
    const std::string_view line = absolute(oldLines[k]);
    const int i = static_cast<int>(k) + 1;
    setCounter("Undoファイル(変更後)から読み込み中... ( ", i);
    entries.setCell(DIR_PATH_AFTER, i, folders.cellFor(entries.cellText(DIR_PATH, i), folderPart(line)));
    entries.setCell(FILE_NAME_AFTER, i, namePart(line));
    ui.processEvents();
  }

  if (entries.entryCount() > 1) entries.setRowCount(entries.rowCount() - 1);
  ui.setStatusText("Undoファイルからデータを読み込みました");
}

}  // namespace tavisto
