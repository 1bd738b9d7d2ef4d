#include "core/undo_files.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal_text.h"
#include "core/entry_list.h"
#include "core/error.h"
#include "core/file_error.h"
#include "core/file_system.h"
#include "core/folder_cells.h"
#include "core/line_reader.h"
#include "core/name_text.h"
#include "core/net_moves.h"
#include "core/path_parts.h"
#include "core/text.h"
#include "core/undo_history.h"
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
  /// Drops every line after the first count.
  void keepFirst(std::size_t count) {
    if (count >= m_ends.size()) return;
    m_bytes.resize(count == 0 ? 0 : m_ends[count - 1]);
    m_ends.resize(count);
  }

 private:
  std::string m_bytes;
  std::vector<std::size_t> m_ends;
};

// Both files are read whole before the list changes, so that a failed read leaves it as it
// was. A last line without its break was cut short and is left out, and so is everything from
// the first NUL byte on: no path holds one, and a run killed before it cut its files to their
// length leaves NULs after its lines.
Lines readLines(FileSystem& fs, InputFile& file) {
  Lines lines;
  LineReader reader(file);
  reader.stopAtNul();
  std::string line;
  while (reader.next(line)) {
    if (!reader.lineEnded()) continue;
    toJournalPath(line);
    lines.add(line);
  }
  if (reader.error() != 0) throwFileError(fs, reader.error());
  return lines;
}

struct Record {
  Lines olds;
  Lines news;
  std::size_t moves = 0;  // the pairs: the first moves lines of each side
};

Record readRecord(FileSystem& fs, const UndoRecord& record) {
  std::unique_ptr<InputFile> newFile = openUndoFile(fs, record.newPath);
  std::unique_ptr<InputFile> oldFile = openUndoFile(fs, record.oldPath);
  Record read;
  read.news = readLines(fs, *newFile);
  newFile.reset();
  read.olds = readLines(fs, *oldFile);
  oldFile.reset();
  // The old side is written first: one line more there is a move whose new side was never
  // written. Anything else means the two files do not belong together.
  const std::size_t olds = read.olds.size();
  const std::size_t news = read.news.size();
  if (olds != news && olds != news + 1) {
    throw Error(fillText(translate("UndoFiles", "Undoファイルの行数が合いません (%1: %2行, %3: %4行)"),
                         {namePart(record.oldPath), olds, namePart(record.newPath), news}));
  }
  read.moves = news;
  return read;
}

void loadRecord(Workspace& workspace, const UndoRecord& record, bool latest);

// The window's events are handled every few thousand moves while a record is read.
constexpr std::size_t kEventsEvery = 4096;

// Calls visit with the moves that take every file of the record back (see NetMoves), the file
// moved last first; the record read is dropped once folded. Paths journalled before they were
// made absolute are taken in the current folder. Inside a step, the window's events are
// handled on the way.
void takeNetMovesBack(Workspace& workspace, Record& read,
                      const std::function<void(std::string_view from, std::string_view to)>& visit,
                      bool inStep) {
  std::string cleanedOld;
  std::string cleanedNew;
  auto absolute = [&workspace](std::string_view line, std::string& cleaned) -> std::string_view {
    if (isAbsoluteAndClean(line)) return line;
    cleaned = absolutePath(line, workspace.currentFolder);
    return cleaned;
  };
  NetMoves net(read.moves);
  for (std::size_t k = 0; k < read.moves; ++k) {
    net.add(absolute(read.olds[k], cleanedOld), absolute(read.news[k], cleanedNew));
    if (inStep && k % kEventsEvery == kEventsEvery - 1) workspace.ui.get().processEvents();
  }
  read = Record();
  net.takeBack(visit);
}

// The value of a decimal number of up to 18 digits, or -1.
long long decimalValue(std::string_view digits) {
  if (digits.empty() || digits.size() > 18) return -1;
  long long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Whether the path names a file now, looked at without following a link at its end.
bool isThere(PathProbe& probe, std::string_view path) {
  return probe.look(folderPart(path), namePart(path)).state == PathFacts::State::Present;
}

// A note of moves in flight as read back: the moves recorded before them, and the moves.
struct Note {
  long long before = 0;
  std::vector<std::pair<std::string, std::string>> moves;
  // Written before the record was put in place: it belongs to the pair under the temporary
  // names while that is there.
  bool pending = false;
};

// The note in the in-flight file; false when there is none, it notes no move, or it is cut
// short or malformed.
bool readNote(FileSystem& fs, const std::string& path, Note& note) {
  Opened<InputFile> opened = fs.openFile(path);
  if (!opened.file) return false;
  Lines lines = readLines(fs, *opened.file);
  // "k m" or "k m next", m pairs of lines, and "#" with the length of all those lines as read
  // back; a longer note written before may go on after them.
  if (lines.size() < 4) return false;
  std::string_view head = lines[0];
  constexpr std::string_view kPending = " next";
  note.pending = head.ends_with(kPending);
  if (note.pending) head.remove_suffix(kPending.size());
  const std::size_t blank = head.find(' ');
  if (blank == std::string_view::npos) return false;
  const long long before = decimalValue(head.substr(0, blank));
  const long long noted = decimalValue(head.substr(blank + 1));
  if (before < 0 || noted < 1 || static_cast<std::size_t>(noted) > (lines.size() - 2) / 2) return false;
  const std::size_t last = static_cast<std::size_t>(2 * noted + 1);
  std::size_t length = 0;
  for (std::size_t i = 0; i < last; ++i) length += lines[i].size() + 2;
  std::string expected = "#";
  appendDecimal(expected, static_cast<long long>(length));
  if (lines[last] != expected) return false;
  note.before = before;
  note.moves.clear();
  for (std::size_t i = 1; i < last; i += 2) note.moves.emplace_back(lines[i], lines[i + 1]);
  return true;
}

// The moves a run noted as in flight belong to the record when the run noted them after k
// moves and the record holds k + j of them, j fewer than were noted: the record lacks the
// noted move j, which was made when its old path is gone and its new path is there (the run
// was killed between the move and its record). Such a move joins the record as its last. A
// note that is missing, cut short or not this record's changes nothing. True when a move
// joined.
bool addMoveInFlight(Workspace& workspace, Record& read, const Note& note) {
  const long long missing = static_cast<long long>(read.moves) - note.before;
  if (missing < 0 || missing >= static_cast<long long>(note.moves.size())) return false;
  const auto& [from, to] = note.moves[static_cast<std::size_t>(missing)];
  const std::unique_ptr<PathProbe> probe = workspace.fs.openPathProbe();
  if (isThere(*probe, from) || !isThere(*probe, to)) return false;
  read.olds.keepFirst(read.moves);
  read.news.keepFirst(read.moves);
  read.olds.add(from);
  read.news.add(to);
  ++read.moves;
  return true;
}

// The latest record takes a note written after it was put in place, and a note written before
// once no pair is left under the temporary names (the pair was put in place since).
bool addMoveInFlight(Workspace& workspace, Record& read) {
  Note note;
  if (!readNote(workspace.fs, workspace.inFlightPath(), note)) return false;
  if (note.pending && workspace.fs.openFile(workspace.nextUndoOldPath()).file) return false;
  return addMoveInFlight(workspace, read, note);
}

// Writes the record's moves to a new file at path, one side of them, synced; raises Error.
void writeSide(FileSystem& fs, const std::string& path, const Lines& lines, std::size_t moves) {
  Opened<OutputFile> opened = fs.createLogFile(path);
  if (!opened.file) throwFileError(fs, opened.error);
  std::string text;
  for (std::size_t k = 0; k < moves; ++k) {
    appendJournalText(text, lines[k]);
    text += "\r\n";
  }
  int error = opened.file->write(text);
  for (int next : {opened.file->sync(), opened.file->close()}) {
    if (error == 0) error = next;
  }
  if (error != 0) {
    fs.removeFile(path);
    throwFileError(fs, error);
  }
}

// Rewrites the record's two files to hold read's moves: each written whole under a name of
// its own, then put in place in one step, the old side first. A kill in between leaves one old
// line more than new ones, which the reader leaves out, and the note, which is settled again.
void rewriteRecord(Workspace& workspace, const UndoRecord& record, const Record& read) {
  FileSystem& fs = workspace.fs;
  writeSide(fs, workspace.foldUndoOldPath(), read.olds, read.moves);
  writeSide(fs, workspace.foldUndoNewPath(), read.news, read.moves);
  for (const auto& [from, to] : {std::pair{workspace.foldUndoOldPath(), record.oldPath},
                                 std::pair{workspace.foldUndoNewPath(), record.newPath}}) {
    if (int error = fs.moveOnto(from, to)) throwFileError(fs, error);
  }
  if (int error = fs.syncFolder(workspace.programFolder)) throwFileError(fs, error);
}

// The pair a run writes under temporary names until its first move is recorded.
UndoRecord pendingRecord(const Workspace& workspace) {
  return {std::string(), workspace.nextUndoOldPath(), workspace.nextUndoNewPath()};
}

// Puts a pair that a stopped run left under the temporary names in place, as its first record
// would have, when it holds a move (the record in place goes into the history); removes it
// when it holds none. A pair that cannot be read is kept in the history as it is.
void putPendingInPlace(Workspace& workspace, const UndoRecord& pending) {
  FileSystem& fs = workspace.fs;
  std::optional<Record> read;
  try {
    read = readRecord(fs, pending);
  } catch (const Error&) {
  }
  if (!read) {
    keepInUndoHistory(workspace, pending);
    return;
  }
  if (read->moves == 0) {
    fs.removeFile(pending.oldPath);
    fs.removeFile(pending.newPath);
    return;
  }
  keepInUndoHistory(workspace);
  const UndoRecord latest = latestUndoRecord(workspace);
  for (const auto& [from, to] : {std::pair{pending.oldPath, latest.oldPath}, std::pair{pending.newPath, latest.newPath}}) {
    if (int error = fs.moveFile(from, to)) throwFileError(fs, error);
  }
  if (int error = fs.syncFolder(workspace.programFolder)) throwFileError(fs, error);
}

// Whether the name is one that moveFile gives a copy across file systems until it is complete.
bool isCopyName(std::string_view name) {
  constexpr std::string_view kCopyStart = ".~tavisto-copy-";
  return name.size() == kCopyStart.size() + 6 && name.starts_with(kCopyStart);
}

// The copies that interrupted moves left under the copy names in the noted targets' folders
// (the source of a copy goes only once the copy is in place).
void removeLeftCopies(Workspace& workspace, const Note& note) {
  FileSystem& fs = workspace.fs;
  std::vector<std::string> folders;
  for (const auto& [from, to] : note.moves) {
    const std::string folder(folderPart(to));
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  for (const std::string& folder : folders) {
    std::vector<std::string> copies;
    fs.listDirectory(folder, [&copies](std::string_view name) {
      if (isCopyName(name)) copies.emplace_back(name);
    });
    for (const std::string& copy : copies) fs.removeFile(folder + copy);
  }
}

}  // namespace

void LoadUndoFiles(Workspace& workspace) {
  trySettleInterruptedRun(workspace);
  const UndoRecord latest = latestUndoRecord(workspace);
  FileSystem& fs = workspace.fs;
  constexpr int kNoSuchFile = static_cast<int>(std::errc::no_such_file_or_directory);
  if (fs.openFile(latest.oldPath).error == kNoSuchFile && fs.openFile(latest.newPath).error == kNoSuchFile) {
    throw Error(translate("UndoFiles", "Undoファイルはまだありません (ファイル名を変更すると作られます)"));
  }
  loadRecord(workspace, latest, true);
}

void settleInterruptedRun(Workspace& workspace) {
  FileSystem& fs = workspace.fs;
  completeInterruptedSwap(workspace);
  const std::string notePath = workspace.inFlightPath();
  const UndoRecord pending = pendingRecord(workspace);
  const bool pendingThere = fs.openFile(pending.oldPath).file && fs.openFile(pending.newPath).file;
  Note note;
  if (readNote(fs, notePath, note)) {
    // A move cut between its steps is finished first, so that it counts as made.
    for (const auto& [from, to] : note.moves) {
      if (!from.empty() && !to.empty()) fs.finishMove(from, to);
    }
    const UndoRecord record = note.pending && pendingThere ? pending : latestUndoRecord(workspace);
    // A record that cannot be read (missing, or its files do not pair up) takes no move: it is
    // moved into the history as it is, as any record is.
    std::optional<Record> read;
    try {
      read = readRecord(fs, record);
    } catch (const Error&) {
    }
    if (read && addMoveInFlight(workspace, *read, note)) rewriteRecord(workspace, record, *read);
    removeLeftCopies(workspace, note);
  }
  if (pendingThere) putPendingInPlace(workspace, pending);
  fs.removeFile(notePath);
}

void trySettleInterruptedRun(Workspace& workspace) noexcept {
  try {
    settleInterruptedRun(workspace);
  } catch (const Error&) {
  } catch (const std::bad_alloc&) {
  }
}

UndoSummary summarizeUndoFiles(Workspace& workspace, const UndoRecord& record, int names) {
  UndoSummary summary;
  const std::optional<std::string> failure = failureOf([&] {
    Record read = readRecord(workspace.fs, record);
    // The moves back come last move first: the last few of them are the first files moved.
    std::vector<std::string> lastNames;
    takeNetMovesBack(workspace, read, [&](std::string_view, std::string_view to) {
      ++summary.moves;
      if (names <= 0) return;
      if (static_cast<int>(lastNames.size()) == names) lastNames.erase(lastNames.begin());
      lastNames.emplace_back(namePart(to));
    }, false);
    summary.firstNames.assign(lastNames.rbegin(), lastNames.rend());
  });
  if (failure) summary.error = *failure;
  return summary;
}

void LoadUndoFiles(Workspace& workspace, const UndoRecord& record) { loadRecord(workspace, record, false); }

namespace {

void loadRecord(Workspace& workspace, const UndoRecord& record, bool latest) {
  StepScope step(workspace);
  EntryList& entries = workspace.entries;
  UserInterface& ui = workspace.ui;
  FileSystem& fs = workspace.fs;

  Lines froms;
  Lines tos;
  {
    Record read = readRecord(fs, record);
    if (latest) addMoveInFlight(workspace, read);
    takeNetMovesBack(workspace, read, [&](std::string_view from, std::string_view to) {
      froms.add(from);
      tos.add(to);
      if (froms.size() % kEventsEvery == 0) ui.processEvents();
    }, true);
  }
  const std::size_t moves = froms.size();
  // One cell per shared folder, not one or two per line.
  FolderCells folders;

  entries.setRowCount(2);
  CounterText originals(translate("UndoFiles", "Undoファイル(オリジナル)から読み込み中... ( %1 )"));
  for (std::size_t k = 0; k < moves; ++k) {
    const std::string_view path = froms[k];
    const int i = static_cast<int>(k) + 1;
    ui.setStatusText(originals.with(i));
    entries.setCell(DIR_PATH, i, folders.cellFor(folderPart(path)));
    entries.setCell(FILE_NAME, i, namePart(path));
    entries.setCell(DIR_PATH_AFTER, i, CellText());
    entries.setCell(FILE_NAME_AFTER, i, CellText());
    entries.setCell(EDIT_STATE, i, CellText());
    ui.processEvents();
    entries.setRowCount(entries.rowCount() + 1);
  }

  CounterText renamed(translate("UndoFiles", "Undoファイル(変更後)から読み込み中... ( %1 )"));
  for (std::size_t k = 0; k < moves; ++k) {
    const std::string_view path = tos[k];
    const int i = static_cast<int>(k) + 1;
    ui.setStatusText(renamed.with(i));
    entries.setCell(DIR_PATH_AFTER, i, folders.cellFor(entries.cellText(DIR_PATH, i), folderPart(path)));
    entries.setCell(FILE_NAME_AFTER, i, namePart(path));
    ui.processEvents();
  }

  if (entries.entryCount() > 1) entries.setRowCount(entries.rowCount() - 1);
  ui.setStatusText(translate("UndoFiles", "Undoファイルからデータを読み込みました"));
}

}  // namespace

}  // namespace tavisto
