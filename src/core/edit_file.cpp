#include "core/edit_file.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_list.h"
#include "core/error.h"
#include "core/file_error.h"
#include "core/file_system.h"
#include "core/folder_cells.h"
#include "core/line_reader.h"
#include "core/name_text.h"
#include "core/path_parts.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "core/workspace.h"

namespace tavisto {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// A byte of a name takes at most three bytes of the edit file's text.
constexpr std::size_t kLongestLineText = 3 * kLongestPath;

std::string_view nameInLine(std::string_view name, bool withoutExtension) {
  return withoutExtension ? nameWithoutExtension(name) : name;
}

/// The bytes whose text is the row's line in the edit file.
void lineBytes(std::string& bytes, const EntryList& entries, int row, bool withFolder, bool withoutExtension) {
  bytes.clear();
  if (withFolder) bytes += entries.cell(DIR_PATH, row);
  bytes += nameInLine(entries.cell(FILE_NAME, row), withoutExtension);
}

/// The first entry row whose line would not read back as its bytes; 0 when there is none.
int firstUnwritableRow(const EntryList& entries, int entryCount, bool withFolder,
                       bool withoutExtension) {
  for (int row = 1; row <= entryCount; ++row) {
    if (withFolder && holdsByteCodePoint(entries.cell(DIR_PATH, row))) return row;
    if (holdsByteCodePoint(nameInLine(entries.cell(FILE_NAME, row), withoutExtension))) return row;
  }
  return 0;
}

[[noreturn]] void raiseUnwritable(int row) {
  throw Error(fillText(
      translate("EditFile", "編集用テキストファイルに書けない文字(U+EF00～U+EFFF)を含む名前があります ( %1 行目 )"), {row}));
}

// The message for a failed write of the edit file; %1 takes the system's text.
std::string writeFailedText() { return translate("EditFile", "編集用テキストファイルの操作に失敗しました (%1)"); }

// The most the edit file may hold: the text of a path of the longest length and a CR LF for
// each entry.
long long sizeLimit(int entryCount) {
  return static_cast<long long>(std::max(entryCount, 0)) *
         static_cast<long long>(kLongestLineText + kLineBreak.size());
}

[[noreturn]] void raiseTooBig(long long size, long long limit) {
  throw Error(fillText(translate("EditFile", "編集用テキストファイルが大きすぎます ( %1 バイト、上限 %2 バイト )"), {size, limit}));
}

[[noreturn]] void raiseLineTooLong(int line) {
  throw Error(fillText(translate("EditFile", "編集用テキストファイルの行が長すぎて名前になりません ( %1 行目が %2 バイトを超えています )"),
                       {line, static_cast<long long>(kLongestPath)}));
}

/// The text that stands for a byte-order mark at the start of the first line: the code points
/// of its bytes, so that the file itself starts without a mark.
const std::string& firstLineMarkText() {
  static const std::string text = [] {
    std::string codePoints;
    appendByteCodePoints(codePoints, kByteOrderMark);
    return codePoints;
  }();
  return text;
}

/// Turns the read-back text of row k into bytes. An editor that took the file for another
/// encoding may have put U+FFFD where the row's line held bytes that are not valid UTF-8; a
/// line that differs from the written one only so is taken as written.
void toLineBytes(std::string& line, std::string& written, const EntryList& entries, int k, UserInterface& ui) {
  if (k < entries.rowCount() && line.find(kReplacement) != std::string::npos) {
    lineBytes(written, entries, k, ui.option(Option::ConfigNoDirEdit), ui.option(Option::ConfigNotExtension));
    // A first line's mark was written as the code points of its bytes, not as name text.
    std::string_view writtenRest = written;
    std::string_view lineRest = line;
    if (k == 1 && writtenRest.starts_with(kByteOrderMark) && lineRest.starts_with(firstLineMarkText())) {
      writtenRest.remove_prefix(kByteOrderMark.size());
      lineRest.remove_prefix(firstLineMarkText().size());
    }
    if (!isValidUtf8(writtenRest) && isDamagedNameText(lineRest, writtenRest)) {
      line.swap(written);
      return;
    }
  }
  toNameBytes(line);
}

std::string lineCountWarning(int entries, long long lines) {
  return fillText(
      translate("EditFile", "元の行数=%1 後の行数=%2  行数が違っているので、予想外の結果になるおそれがあります。続行しますか?"),
      {entries, lines});
}


}  // namespace

void WriteEditFile(Workspace& workspace, LoadSource source) {
  StepScope step(workspace);
  EntryList& entries = workspace.entries;
  UserInterface& ui = workspace.ui;
  if (source == LoadSource::CommandLine) ui.setStatusText(translate("EditFile", "編集用テキストファイルに書き込み中..."));

  // The folder option is read once for the whole file; reading it before the check lets the
  // check see exactly the lines that will be written.
  const bool withFolder = ui.option(Option::ConfigNoDirEdit);
  const int entryCount = entries.rowCount() - 1;
  if (int row = firstUnwritableRow(entries, entryCount, withFolder,
                                   ui.option(Option::ConfigNotExtension))) {
    raiseUnwritable(row);
  }

  Opened<OutputFile> opened = workspace.fs.createFile(workspace.editFilePath());
  if (opened.file == nullptr) throwFileError(workspace.fs, opened.error, writeFailedText());
  OutputFile& file = *opened.file;

  CounterText counter(fillText(translate("EditFile", "編集用テキストファイルに書き込み中... ( %1/%2 )"), {"%1", entryCount}));
  std::string bytes;
  std::string line;
  for (int row = 1; row <= entryCount; ++row) {
    lineBytes(bytes, entries, row, withFolder, ui.option(Option::ConfigNotExtension));
    // The check above saw the list before any event ran; a handler may have changed an
    // option or a cell since.
    if (holdsByteCodePoint(bytes)) {
      file.close();
      raiseUnwritable(row);
    }
    line.clear();
    // The file starts without a byte-order mark; a first name that starts with U+FEFF has it
    // written as the code points of its bytes, which an editor keeps.
    std::string_view text = bytes;
    if (row == 1 && text.starts_with(kByteOrderMark)) {
      line += firstLineMarkText();
      text.remove_prefix(kByteOrderMark.size());
    }
    appendNameText(line, text);
    line += kLineBreak;
    if (int error = file.write(line)) {
      file.close();
      throwFileError(workspace.fs, error, writeFailedText());
    }
    ui.setStatusText(counter.with(row));
    ui.processEvents();
  }
  if (int error = file.close()) throwFileError(workspace.fs, error, writeFailedText());
}

int LoadFromEditFile(Workspace& workspace) {
  StepScope step(workspace);
  EntryList& entries = workspace.entries;
  UserInterface& ui = workspace.ui;
  Opened<InputFile> opened = workspace.fs.openFile(workspace.editFilePath());
  if (opened.file == nullptr) throwFileError(workspace.fs, opened.error);
  // No line can be longer than a path, so a file that holds more than the entries' paths
  // cannot be meant; the bound also keeps a huge file out of memory.
  const long long limit = sizeLimit(entries.rowCount() - 1);
  if (opened.file->size() > limit) raiseTooBig(opened.file->size(), limit);

  // The cells are written as the lines are read. A file refused half-way puts back the
  // after-cells it wrote over, so the list is as it was; only cells that held text are kept
  // for that (after a load they are all empty), so a read-back costs no memory per line.
  struct Saved {
    int row;
    CellText folder;
    CellText name;
  };
  std::vector<Saved> saved;
  LineReader reader(*opened.file);
  reader.skipByteOrderMark();
  reader.limitLineLength(kLongestLineText);
  long long textBytes = 0;  // what the lines hold, with a byte for each break
  FolderCells folders;
  std::string line;
  std::string written;
  std::string name;
  std::string cleanedFolder;
  CounterText counter(translate("EditFile", "編集用テキストファイルから読み込み中... ( %1 )"));
  int k = 1;
  long long beyond = 0;  // the lines after the last entry, only counted
  int touched = 0;  // the last row whose after-cells may have been written
  auto putBack = [&] {
    for (int row = 1; row <= touched; ++row) {
      entries.setCell(DIR_PATH_AFTER, row, CellText());
      entries.setCell(FILE_NAME_AFTER, row, CellText());
    }
    for (Saved& cells : saved) {
      entries.setCell(DIR_PATH_AFTER, cells.row, std::move(cells.folder));
      entries.setCell(FILE_NAME_AFTER, cells.row, std::move(cells.name));
    }
  };
  try {
    for (;;) {
      // Lines after the last entry are no one's: only their number counts, for the warning.
      if (k > entries.rowCount() - 1) {
        beyond = reader.countRest(textBytes);
        if (textBytes > limit + 1) raiseTooBig(textBytes, limit);
        break;
      }
      if (!reader.next(line)) break;
      // The file may have grown since its size was checked.
      textBytes += static_cast<long long>(line.size()) + 1;
      if (textBytes > limit + 1) raiseTooBig(textBytes, limit);
      if (line.find('\t') != std::string::npos) std::erase(line, '\t');
      toLineBytes(line, written, entries, k, ui);
      if (line.size() > kLongestPath) raiseLineTooLong(k);
      ui.setStatusText(counter.with(k));

      // The folder part is what stands before the name part; one scan finds both.
      const std::string_view whole = line;
      const std::string_view lineName = namePart(whole);
      std::string_view folder = whole.substr(0, whole.size() - lineName.size());
      // A whole path's folder is made absolute as it is read; its name may be empty (a name
      // that is all extension), so only the folder is cleaned.
      if (ui.option(Option::ConfigNoDirEdit) && !workspace.currentFolder.empty() &&
          !isAbsoluteAndCleanFolder(folder)) {
        cleanedFolder = absoluteFolder(folder, workspace.currentFolder);
        folder = cleanedFolder;
      }
      const CellText& oldName = entries.cellText(FILE_NAME, k);
      std::string_view newName = lineName;
      if (ui.option(Option::ConfigNotExtension)) {
        name.assign(lineName);
        name += extension(oldName.view());
        newName = name;
      }
      const CellText& folderBefore = entries.cellText(DIR_PATH_AFTER, k);
      const CellText& nameBefore = entries.cellText(FILE_NAME_AFTER, k);
      if (!folderBefore.view().empty() || !nameBefore.view().empty()) saved.push_back({k, folderBefore, nameBefore});
      touched = k;
      entries.setCell(DIR_PATH_AFTER, k, folders.cellFor(entries.cellText(DIR_PATH, k), folder));
      // Most names come back unchanged; those share the old name's text.
      entries.setCell(FILE_NAME_AFTER, k, newName == oldName.view() ? oldName : CellText(newName));
      ui.processEvents();
      ++k;
    }
    if (reader.tooLong()) raiseLineTooLong(k);
    if (reader.error() != 0) throwFileError(workspace.fs, reader.error());
  } catch (...) {
    putBack();
    throw;
  }
  opened.file.reset();
  ui.setStatusText(translate("EditFile", "エディタからデータを受け取りました"));

  const long long lines = k - 1 + beyond;
  const int entryCount = entries.rowCount() - 1;
  if (lines == entryCount) return 0;
  if (ui.askOkCancel(lineCountWarning(entryCount, lines), translate("EditFile", "行数違い警告"), DefaultAnswer::Cancel)) {
    return 0;
  }
  ui.setStatusText(translate("EditFile", "処理中断 ( 行数違いに対する、ユーザによる中断 )"));
  return -1;
}

}  // namespace tavisto
