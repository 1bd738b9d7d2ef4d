// Feeds arbitrary bytes to the undo load as the two undo files, runs the rename run on what
// it loaded against a file system in memory, loads the journal that run wrote, and loads
// that journal again as a kill or a full disk could have cut it. Then the loaded rows, taken
// as a list to rename, are run over files made for them, plainly or order-safe, and undone:
// every file must be back. The first byte picks the read size, the folder option (and with it
// whether the last run is order-safe) and which moves fail; the next two give the length of
// ~tmp_new.txt, whose bytes follow; the rest is ~tmp_old.txt.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/entry_list.h"
#include "core/error.h"
#include "core/path_parts.h"
#include "core/rename_check.h"
#include "core/rename_plan.h"
#include "core/rename_run.h"
#include "core/undo_files.h"
#include "core/workspace.h"
#include "fuzz_support.h"
#include "testing/recording_user_interface.h"

namespace tavisto::fuzz {
namespace {

const std::string kProgramFolder = "/program/";
const std::string kOldFile = kProgramFolder + "~tmp_old.txt";
const std::string kNewFile = kProgramFolder + "~tmp_new.txt";
constexpr std::string_view kDone = "  ○";
constexpr std::string_view kUnchanged = "  △変更無し";
constexpr std::string_view kFailed = "×変更失敗";

std::string pathOf(const EntryList& entries, Column folder, Column name, int row) {
  return std::string(entries.cell(folder, row)) + std::string(entries.cell(name, row));
}

// In the journal LF, CR and byte 26 stand as the code points U+EF0A, U+EF0D and U+EF1A.
constexpr std::pair<char, std::string_view> kJournalled[] = {
    {'\n', "\xEE\xBC\x8A"}, {'\r', "\xEE\xBC\x8D"}, {'\x1a', "\xEE\xBC\x9A"}};

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string journalText(std::string path) {
  for (auto [byte, codePoint] : kJournalled) path = replaced(std::move(path), std::string_view(&byte, 1), codePoint);
  return path;
}

// 0xEE only ever starts a sequence, so no code point is found across two others.
std::string journalPath(std::string line) {
  for (auto [byte, codePoint] : kJournalled) line = replaced(std::move(line), codePoint, std::string_view(&byte, 1));
  return line;
}

// A path holding one of those code points would read back as another: it is never moved.
bool fitsOnOneLine(const std::string& path) {
  return std::none_of(std::begin(kJournalled), std::end(kJournalled),
                      [&path](const auto& journalled) { return path.find(journalled.second) != std::string::npos; });
}

// Whether the run refuses a new path without trying to move to it: a name (the last part of
// the name cell) that is empty, "." or "..", a '/' typed into the name while only names are
// edited, a NUL byte, a part over 255 bytes, or a path of 4,096 bytes or more.
bool refusedNewPath(const std::string& path, std::string_view nameCell, bool withFolders) {
  const std::size_t slash = nameCell.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? nameCell : nameCell.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return true;
  if (!withFolders && nameCell.find('/') != std::string_view::npos) return true;
  if (path.find('\0') != std::string::npos || path.size() >= 4096) return true;
  std::size_t part = 0;
  for (char c : path) {
    part = c == '/' ? 0 : part + 1;
    if (part > 255) return true;
  }
  return false;
}

const std::string kCurrentFolder = "/current";

// A journalled path as the undo load takes it: made absolute in the current folder.
std::pair<std::string, std::string> loadedPath(std::string_view line) {
  if (line.empty()) return splitPath(line);
  const std::string path = absolutePath(line, kCurrentFolder);
  TAVISTO_FUZZ_CHECK(isAbsoluteAndClean(path));
  return splitPath(path);
}

// The paths of a file's lines that end with their break, by the reader's rules (plainLines)
// in the plainest way: text after the last break was cut short, and the file ends at a NUL.
std::vector<std::string> wholeLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool textEnded = false;
  bool lineStart = true;  // a byte 26 as the first byte of a line ends the file, not after a CR
  for (char c : bytes) {
    if (c == '\0' || (c == '\x1a' && lineStart)) return lines;
    lineStart = c == '\n';
    if (c == '\n') {
      lines.push_back(journalPath(line));
      line.clear();
      textEnded = false;
    } else if (c == '\x1a') {
      textEnded = true;
    } else if (c != '\r' && !textEnded) {
      line += c;
    }
  }
  return lines;
}

// The number of moves a pair of undo files holds, or -1 when the load must refuse it.
int pairedMoves(std::size_t olds, std::size_t news) {
  return olds == news || olds == news + 1 ? static_cast<int>(news) : -1;
}

constexpr Column kStoredColumns[] = {DIR_PATH, FILE_NAME, DIR_PATH_AFTER, FILE_NAME_AFTER, EDIT_STATE};
constexpr int kKeptRows = 3;  // the rows filled before the load

using Moves = std::vector<MemoryFileSystem::Move>;

// The moves of the lines (as many as the new side has), as the load takes them: each path
// made absolute in the current folder.
Moves movesOf(const std::vector<std::string>& newLines, const std::vector<std::string>& oldLines) {
  Moves moves;
  for (std::size_t i = 0; i < newLines.size(); ++i) {
    const auto [folder, name] = loadedPath(oldLines[i]);
    const auto [folderAfter, nameAfter] = loadedPath(newLines[i]);
    moves.push_back({folder + name, folderAfter + nameAfter});
  }
  return moves;
}

// Whether no path of the moves is another one's, or lies in another one's: then nothing folds,
// and the undo is every move turned around, last first.
bool independent(const Moves& moves) {
  std::set<std::string_view> paths;
  for (const MemoryFileSystem::Move& move : moves) {
    if (!paths.insert(move.from).second || !paths.insert(move.to).second) return false;
  }
  for (std::string_view path : paths) {
    for (std::size_t slash = path.rfind('/'); slash != std::string_view::npos && slash > 0;
         slash = path.rfind('/', slash - 1)) {
      if (paths.contains(path.substr(0, slash))) return false;
    }
  }
  return true;
}

// The rows the last load wrote: they have no mark, and the first row had one before.
int loadedRows(const EntryList& entries) {
  return entries.cell(EDIT_STATE, 1).empty() ? entries.entryCount() : 0;
}

// The load writes one row per file it moves back, at most one per move, each without a mark;
// when nothing folds, row k holds the k-th move from the end, turned around.
void checkLoaded(const EntryList& entries, const Moves& moves) {
  const int rows = loadedRows(entries);
  TAVISTO_FUZZ_CHECK(rows <= static_cast<int>(moves.size()));
  for (int row = 1; row <= rows; ++row) TAVISTO_FUZZ_CHECK(entries.cell(EDIT_STATE, row).empty());
  if (!independent(moves)) return;
  TAVISTO_FUZZ_CHECK(rows == static_cast<int>(moves.size()));
  for (std::size_t k = 0; k < moves.size(); ++k) {
    const int row = static_cast<int>(k) + 1;
    const MemoryFileSystem::Move& move = moves[moves.size() - 1 - k];
    TAVISTO_FUZZ_CHECK(pathOf(entries, DIR_PATH, FILE_NAME, row) == move.to);
    TAVISTO_FUZZ_CHECK(entries.cell(DIR_PATH, row) == splitPath(move.to).first);
    TAVISTO_FUZZ_CHECK(pathOf(entries, DIR_PATH_AFTER, FILE_NAME_AFTER, row) == move.from);
    TAVISTO_FUZZ_CHECK(entries.cell(DIR_PATH_AFTER, row) == splitPath(move.from).first);
  }
}

// The absolute path with its "." and ".." parts taken as the disk takes them, each from a
// folder that is there; empty when the way passes one that is not.
std::string resolved(MemoryFileSystem& fs, const std::string& path) {
  std::vector<std::string> parts;
  const auto joined = [&parts] {
    std::string folder;
    for (const std::string& part : parts) folder += "/" + part;
    return folder.empty() ? std::string("/") : folder;
  };
  for (std::size_t start = 1; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    if (part == "." || part == "..") {
      if (!fs.isDirectory(joined())) return {};
      if (part == ".." && !parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return joined();
}

// Whether the run refuses the path as the program's own: one of its files, by its text or by
// the path it leads to, or the program folder or a folder above it.
bool isOwnPlace(MemoryFileSystem& fs, const Workspace& workspace, const std::string& path) {
  if (workspace.isOwnFile(path)) return true;
  if (!path.starts_with('/')) return false;
  const std::string place = resolved(fs, path);
  if (place.empty()) return false;
  return kProgramFolder.starts_with(place == "/" ? place : place + "/") || workspace.isOwnFile(place);
}

// The run moves exactly the entries whose paths differ, marks every row, and its journal
// reads back as exactly the moves it made.
std::vector<MemoryFileSystem::Move> checkRun(Workspace& workspace, MoveRecordingFileSystem& fs, bool withFolders) {
  EntryList& entries = workspace.entries;
  std::vector<MemoryFileSystem::Move> expectedMoves;
  std::vector<std::string_view> expectedMarks;
  int failures = 0;
  for (int row = 1; row <= entries.entryCount(); ++row) {
    MemoryFileSystem::Move move{pathOf(entries, DIR_PATH, FILE_NAME, row),
                                pathOf(entries, withFolders ? DIR_PATH_AFTER : DIR_PATH, FILE_NAME_AFTER, row)};
    if (move.from == move.to) {
      expectedMarks.push_back(kUnchanged);
    } else if (!refusedNewPath(move.to, entries.cell(FILE_NAME_AFTER, row), withFolders) && fitsOnOneLine(move.from) &&
               fitsOnOneLine(move.to) && !isOwnPlace(fs, workspace, move.from) && !isOwnPlace(fs, workspace, move.to) &&
               !fs.refuses(move)) {
      expectedMarks.push_back(kDone);
      expectedMoves.push_back(std::move(move));
    } else {
      expectedMarks.push_back(kFailed);
      ++failures;
    }
  }

  fs.moves.clear();
  TAVISTO_FUZZ_CHECK(ExecuteRename(workspace) == failures);
  // The moves of the program's own files put the journal in place.
  std::erase_if(fs.moves, [&workspace](const MemoryFileSystem::Move& move) { return workspace.isOwnFile(move.from); });
  TAVISTO_FUZZ_CHECK(fs.moves.size() == expectedMoves.size());
  std::vector<std::string> froms;
  std::vector<std::string> tos;
  for (std::size_t i = 0; i < expectedMoves.size(); ++i) {
    TAVISTO_FUZZ_CHECK(fs.moves[i].from == expectedMoves[i].from && fs.moves[i].to == expectedMoves[i].to);
    froms.push_back(expectedMoves[i].from);
    tos.push_back(expectedMoves[i].to);
  }
  for (int row = 1; row <= entries.entryCount(); ++row) {
    TAVISTO_FUZZ_CHECK(entries.cell(EDIT_STATE, row) == expectedMarks[static_cast<std::size_t>(row) - 1]);
  }
  // A run that moves nothing leaves the record in place as it was.
  if (!froms.empty()) {
    std::string oldJournal;
    std::string newJournal;
    for (std::size_t i = 0; i < froms.size(); ++i) {
      oldJournal += journalText(froms[i]) + "\r\n";
      newJournal += journalText(tos[i]) + "\r\n";
    }
    TAVISTO_FUZZ_CHECK(fs.contents(kOldFile) == oldJournal);
    TAVISTO_FUZZ_CHECK(fs.contents(kNewFile) == newJournal);
  }
  TAVISTO_FUZZ_CHECK(!fs.exists(workspace.nextUndoOldPath()) && !fs.exists(workspace.nextUndoNewPath()));
  return expectedMoves;
}

// Whether the round trip below can make a file at the path and move files to it: an absolute,
// clean path outside the program folder that the run and the undo files take as it is.
bool usable(const std::string& path) {
  return !path.empty() && isAbsoluteAndClean(path) && !path.starts_with(kProgramFolder) && fitsOnOneLine(path) &&
         !refusedNewPath(path, splitPath(path).second, true);
}

// Every file and folder below the root but the program folder, where every file is.
std::map<std::string, std::string> tree(const MemoryFileSystem& fs) {
  std::map<std::string, std::string> contents = fs.treeUnder("/");
  std::erase_if(contents, [](const auto& entry) { return ("/" + entry.first + "/").starts_with(kProgramFolder); });
  return contents;
}

// The rows as a list to rename, over a file made at each old path that can be one: a run
// (order-safe or not) and its undo leave every file where it was (the undo is order-safe when
// its rows hold a cycle, else in row order); the undo of the undo does what the run did; a run
// that moved no row leaves no record.
void checkRoundTrip(EntryList& entries, const Moves& rows, bool orderSafe) {
  MemoryFileSystem fs;
  fs.addFolder(kProgramFolder);
  std::vector<std::vector<std::string>> list;
  for (const MemoryFileSystem::Move& row : rows) {
    if (!usable(row.from) || !usable(row.to) || row.from == row.to) continue;
    bool underAFile = false;
    for (std::size_t slash = row.from.find('/', 1); slash != std::string::npos; slash = row.from.find('/', slash + 1)) {
      const std::string folder = row.from.substr(0, slash);
      underAFile = underAFile || (fs.exists(folder) && !fs.isDirectory(folder));
    }
    if (!underAFile && !fs.exists(row.from)) fs.addFile(row.from, row.from);
    const auto [folder, name] = splitPath(row.from);
    const auto [folderAfter, nameAfter] = splitPath(row.to);
    list.push_back({folder, name, folderAfter, nameAfter});
  }
  if (list.empty()) return;
  entries.setRowCount(static_cast<int>(list.size()) + 1);
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (int column = DIR_PATH; column <= FILE_NAME_AFTER; ++column) {
      entries.setCell(static_cast<Column>(column), static_cast<int>(i) + 1, list[i][static_cast<std::size_t>(column) - 1]);
    }
  }
  RecordingUserInterface ui;
  ui.setOption(Option::ConfigNoDirEdit, true);
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  ui.setOption(Option::OrderSafeRename, orderSafe);
  Workspace workspace{entries, ui, fs, kProgramFolder};
  const auto before = tree(fs);
  ExecuteRename(workspace);
  const auto after = tree(fs);
  if (after == before) {
    // Rows may move a file and back; a run that moved no row leaves no record.
    bool moved = false;
    for (int row = 1; row <= entries.entryCount(); ++row) moved = moved || entries.cell(EDIT_STATE, row) == kDone;
    TAVISTO_FUZZ_CHECK(moved || (!fs.exists(kOldFile) && !fs.exists(kNewFile)));
    return;
  }
  // Rows in a swap or cycle need the order-safe option; without them the rows' own order
  // brings every file back.
  ui.setOption(Option::OrderSafeRename, false);
  LoadUndoFiles(workspace);
  const RenamePlan plan(workspace);
  const RenameCheck check(plan);
  bool cycles = false;
  for (int row = 1; row <= check.entryCount(); ++row) cycles = cycles || check.kind(row) == RowCheck::Cycle;
  ui.setOption(Option::OrderSafeRename, cycles);
  ExecuteRename(workspace);
  TAVISTO_FUZZ_CHECK(tree(fs) == before);
  ui.setOption(Option::OrderSafeRename, true);
  LoadUndoFiles(workspace);
  ExecuteRename(workspace);
  TAVISTO_FUZZ_CHECK(tree(fs) == after);
}

}  // namespace
}  // namespace tavisto::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavisto;
  using namespace tavisto::fuzz;
  if (size < 3) return 0;
  const unsigned flags = data[0];
  const std::size_t chunk = chunkSize(flags);
  const bool withFolders = (flags & 4u) != 0;
  const unsigned refusal = flags >> 3;
  const std::string_view rest = bytesOf(data + 3, size - 3);
  const std::size_t newLength = std::min(std::size_t{data[1]} | std::size_t{data[2]} << 8, rest.size());
  const std::string_view newFile = rest.substr(0, newLength);
  const std::string_view oldFile = rest.substr(newLength);

  // Each line fills one row at most; the rows of the entries are at least 3.
  ScratchEntryList scratch(size + 3);
  EntryList& entries = scratch.list;
  entries.setRowCount(kKeptRows + 1);
  for (int row = 1; row <= kKeptRows; ++row) {
    for (Column column : kStoredColumns) entries.setCell(column, row, "keep");
  }
  RecordingUserInterface ui;
  ui.setOption(Option::ConfigNoDirEdit, withFolders);
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  MoveRecordingFileSystem fs;
  fs.realFolder = kProgramFolder;
  fs.addFile(kNewFile, newFile, chunk);
  fs.addFile(kOldFile, oldFile, chunk);
  // Some targets "exist", picked by the first byte.
  fs.refuses = [refusal](const MemoryFileSystem::Move& move) {
    return refusal != 0 && (move.to.size() + refusal) % 5 == 0;
  };
  Workspace workspace{entries, ui, fs, kProgramFolder, kCurrentFolder};

  std::vector<std::string> newLines = wholeLines(newFile);
  std::vector<std::string> oldLines = wholeLines(oldFile);
  if (pairedMoves(oldLines.size(), newLines.size()) < 0) {
    bool refused = false;
    try {
      LoadUndoFiles(workspace);
    } catch (const Error&) {
      refused = true;
    }
    TAVISTO_FUZZ_CHECK(refused);
    TAVISTO_FUZZ_CHECK(entries.entryCount() == kKeptRows && entries.cell(FILE_NAME, 1) == "keep");
    TAVISTO_FUZZ_CHECK(ui.statuses.empty());
    return 0;
  }
  LoadUndoFiles(workspace);
  checkLoaded(entries, movesOf(newLines, oldLines));
  // The load writes no row past its own.
  for (int row = loadedRows(entries) + 1; row <= kKeptRows; ++row) {
    for (Column column : kStoredColumns) TAVISTO_FUZZ_CHECK(entries.cell(column, row) == "keep");
  }
  TAVISTO_FUZZ_CHECK(ui.status() == "Undoファイルからデータを読み込みました");
  Moves loaded;
  for (int row = 1; row <= loadedRows(entries); ++row) {
    loaded.push_back({pathOf(entries, DIR_PATH, FILE_NAME, row), pathOf(entries, DIR_PATH_AFTER, FILE_NAME_AFTER, row)});
  }

  const Moves moves = checkRun(workspace, fs, withFolders);

  // The journal of the run loads by the same rules, each path as the load cleans it.
  if (moves.empty()) {
    checkRoundTrip(entries, loaded, withFolders);
    return 0;
  }
  Moves journalled;
  for (const MemoryFileSystem::Move& move : moves) {
    journalled.push_back({absolutePath(move.from, kCurrentFolder), absolutePath(move.to, kCurrentFolder)});
  }
  LoadUndoFiles(workspace);
  checkLoaded(entries, journalled);

  // The journal as a kill or a full disk leaves it: the lines of each move are written old
  // side first, so the cut falls somewhere in that stream of lines. It loads the whole
  // pairs before the cut.
  const std::string oldJournal = fs.contents(kOldFile);
  const std::string newJournal = fs.contents(kNewFile);
  std::size_t budget = (static_cast<std::size_t>(data[1]) * 251u + size) % (oldJournal.size() + newJournal.size() + 1);
  std::string oldCut;
  std::string newCut;
  for (std::size_t oldAt = 0, newAt = 0; budget > 0 && oldAt < oldJournal.size();) {
    for (auto [journal, at, cutSide] : {std::tuple{&oldJournal, &oldAt, &oldCut}, std::tuple{&newJournal, &newAt, &newCut}}) {
      const std::size_t lineEnd = journal->find('\n', *at) + 1;
      const std::size_t taken = std::min(budget, lineEnd - *at);
      cutSide->append(*journal, *at, taken);
      *at += taken;
      budget -= taken;
    }
  }
  fs.addFile(kOldFile, oldCut, chunk);
  fs.addFile(kNewFile, newCut, chunk);
  const std::size_t pairs = wholeLines(newCut).size();
  entries.setCell(EDIT_STATE, 1, "keep");
  LoadUndoFiles(workspace);
  checkLoaded(entries, Moves(journalled.begin(), journalled.begin() + static_cast<std::ptrdiff_t>(pairs)));

  checkRoundTrip(entries, loaded, withFolders);
  return 0;
}
