#include "core/undo_files.h"

#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "core/entry_list.h"
#include "core/error.h"
#include "core/file_system.h"
#include "core/folder_cells.h"
#include "core/line_reader.h"
#include "core/path_parts.h"
#include "core/user_interface.h"
#include "core/workspace.h"

namespace tavisto {

namespace {

[[noreturn]] void throwFileError(FileSystem& fs, int error) {
  throw Error("ファイルの操作に失敗しました (" + fs.errorText(error) + ")");
}

std::unique_ptr<InputFile> openUndoFile(FileSystem& fs, const std::string& path) {
  Opened<InputFile> opened = fs.openFile(path);
  if (!opened.file) throwFileError(fs, opened.error);
  return std::move(opened.file);
}

// Both files are read whole before the list changes, so that a failed read leaves it as it was.
std::vector<std::string> readLines(FileSystem& fs, InputFile& file) {
  std::vector<std::string> lines;
  LineReader reader(file);
  std::string line;
  while (reader.next(line)) lines.push_back(line);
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
  const std::vector<std::string> newLines = readLines(fs, *newFile);
  newFile.reset();
  const std::vector<std::string> oldLines = readLines(fs, *oldFile);
  oldFile.reset();

  // One status buffer and one cell per shared folder, not an allocation or two per line.
  std::string status;
  auto setCounter = [&ui, &status](std::string_view text, int i) {
    status.assign(text);
    char digits[16];
    status.append(digits, std::to_chars(digits, digits + sizeof digits, i).ptr);
    status += " )";
    ui.setStatusText(status);
  };
  FolderCells folders;

  entries.setRowCount(2);
  int i = 1;
  for (const std::string& line : newLines) {
    setCounter("Undoファイル(オリジナル)から読み込み中... ( ", i);
    entries.setCell(DIR_PATH, i, folders.cellFor(folderPart(line)));
    entries.setCell(FILE_NAME, i, namePart(line));
    entries.setCell(ROW_COUNT, i, std::to_string(i));
    entries.setCell(DIR_PATH_AFTER, i, CellText());
    entries.setCell(FILE_NAME_AFTER, i, CellText());
    entries.setCell(EDIT_STATE, i, CellText());
    ui.processEvents();
    entries.setRowCount(entries.rowCount() + 1);
    ++i;
  }

  i = 1;
  for (const std::string& line : oldLines) {
    setCounter("Undoファイル(変更後)から読み込み中... ( ", i);
    entries.setCell(DIR_PATH_AFTER, i, folders.cellFor(entries.cellText(DIR_PATH, i), folderPart(line)));
    entries.setCell(FILE_NAME_AFTER, i, namePart(line));
    ui.processEvents();
    ++i;
  }

  if (entries.entryCount() > 1) entries.setRowCount(entries.rowCount() - 1);
  ui.setStatusText("Undoファイルからデータを読み込みました");
}

}  // namespace tavisto
