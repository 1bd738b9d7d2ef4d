#include "core/journal.h"

#include <system_error>
#include <utility>

#include "core/decimal_text.h"
#include "core/error.h"
#include "core/file_error.h"
#include "core/file_system.h"
#include "core/name_text.h"
#include "core/text.h"
#include "core/undo_files.h"
#include "core/undo_history.h"
#include "core/workspace.h"

namespace tavisto {

namespace {

// The message for a failed write of the undo files; %1 takes the system's text.
std::string journalWriteFailed() { return translate("Journal", "Undoファイルへの書き込みに失敗しました (%1)"); }

// The message for a run stopped before a move because its record would find no room; %1 takes
// the system's text.
std::string noRoomForRecord() {
  return translate("Journal", "Undoファイルに記録する領域を確保できないため、ファイル名の変更を中止しました (%1)");
}

// Raises Error when a file of the record in place, or the history folder it moves into, cannot
// be moved as the first record will move it: found now, before anything moves.
void checkMovable(FileSystem& fs, const std::string& path) {
  if (int error = fs.movableError(path)) {
    throw Error(fillText(translate("Journal", "%1 を履歴に移せないため、ファイル名の変更を中止しました (%2)"),
                         {path, fs.errorText(error)}));
  }
}

std::unique_ptr<OutputFile> createUndoFile(FileSystem& fs, const std::string& path) {
  Opened<OutputFile> opened = fs.createLogFile(path);
  if (!opened.file) throwFileError(fs, opened.error);
  return std::move(opened.file);
}

}  // namespace

bool Journal::canRecord(std::string_view path) {
  // LF, CR and byte 26 are written as code points, so a path that already holds those code
  // points would read back as another.
  return !holdsJournalCodePoint(path);
}

Journal::Journal(Workspace& workspace) : m_workspace(workspace) {
  FileSystem& fs = workspace.fs;
  // What a stopped run left (a move missing from its record, a record not yet in place) is
  // settled before this run's first record moves the record in place into the history.
  settleInterruptedRun(workspace);
  // The history folder is made now, so that a run that cannot keep records stops before a move.
  createUndoHistoryFolder(workspace);
  for (const std::string& path : {workspace.undoOldPath(), workspace.undoNewPath(), workspace.undoHistoryFolder()}) {
    checkMovable(fs, path);
  }
  m_old.file = createUndoFile(fs, workspace.nextUndoOldPath());
  try {
    m_new.file = createUndoFile(fs, workspace.nextUndoNewPath());
  } catch (...) {
    discard();
    throw;
  }
}

std::size_t Journal::lineLength(std::string_view path) {
  m_line.clear();
  appendJournalText(m_line, path);
  return m_line.size() + 2;
}

int Journal::reserveRoom(long long oldBytes, long long newBytes) {
  const int error = m_old.file->reserve(m_old.size + oldBytes);
  return error != 0 ? error : m_new.file->reserve(m_new.size + newBytes);
}

void Journal::secureRoom(long long oldBytes, long long newBytes) {
  if (int error = reserveRoom(oldBytes, newBytes)) throwFileError(m_workspace.fs, error, noRoomForRecord());
}

void Journal::secureRoom(const std::vector<Move>& moves) {
  long long oldBytes = 0;
  long long newBytes = 0;
  for (const Move& move : moves) {
    oldBytes += static_cast<long long>(lineLength(move.first));
    newBytes += static_cast<long long>(lineLength(move.second));
  }
  secureRoom(oldBytes, newBytes);
}

void Journal::secureRoom(std::string_view oldPath, std::string_view newPath) {
  const auto oldBytes = static_cast<long long>(lineLength(oldPath));
  secureRoom(oldBytes, static_cast<long long>(lineLength(newPath)));
}

Journal::~Journal() {
  // A pair that holds a line is a record, even where it could not be put in place, and so is
  // one with a note of a move that may have been made: the next run or undo load settles it.
  if (!m_finished && m_old.size == 0 && !m_inFlight) discard();
}

void Journal::discard() noexcept {
  for (Side* side : {&m_old, &m_new}) {
    if (side->file) side->file->close();
  }
  if (m_old.file) m_workspace.fs.removeFile(m_workspace.nextUndoOldPath());
  if (m_new.file) m_workspace.fs.removeFile(m_workspace.nextUndoNewPath());
}

// Hands the line to the system at once (through a mapping, without a system call, where the
// file allows), so that the record lists every move done even when the process is killed in
// the middle of the run. A line that fails on its way is cut off.
int Journal::writeLine(Side& side, std::string_view path) {
  m_line.clear();
  appendJournalText(m_line, path);
  m_line += "\r\n";
  int error = side.file->write(m_line);
  if (error == 0) error = side.file->flush();
  if (error != 0) {
    side.file->truncate(side.size);
    return error;
  }
  side.size += static_cast<long long>(m_line.size());
  return 0;
}

void Journal::record(std::string_view oldPath, std::string_view newPath) {
  FileSystem& fs = m_workspace.fs;
  const long long oldSize = m_old.size;
  if (int error = writeLine(m_old, oldPath)) throwFileError(fs, error, journalWriteFailed());
  if (int error = writeLine(m_new, newPath)) {
    m_old.file->truncate(oldSize);
    m_old.size = oldSize;
    throwFileError(fs, error, journalWriteFailed());
  }
  ++m_pairs;
  if (!m_inPlace) putInPlace();
}

bool Journal::noteInFlight(const std::vector<Move>& moves, long long before) {
  if (!openInFlight()) return false;
  std::size_t lengthRead = startNote(before, moves.size());
  for (const Move& move : moves) lengthRead += addToNote(move.first) + addToNote(move.second);
  return writeNote(lengthRead);
}

bool Journal::noteMoveInFlight(std::string_view oldPath, std::string_view newPath) {
  if (!openInFlight()) return false;
  std::size_t lengthRead = startNote(m_pairs, 1);
  lengthRead += addToNote(oldPath) + addToNote(newPath);
  return writeNote(lengthRead);
}

void Journal::noteNothingInFlight() {
  if (!m_inFlight || m_inFlightFailed) return;
  writeNote(startNote(m_pairs, 0));
}

// The in-flight file is a log file, so that where it is mapped a note costs no system call.
bool Journal::openInFlight() {
  if (m_inFlightFailed) return false;
  if (m_inFlight) return true;
  Opened<OutputFile> opened = m_workspace.fs.createLogFile(m_workspace.inFlightPath());
  m_inFlight = std::move(opened.file);
  m_inFlightFailed = !m_inFlight;
  return !m_inFlightFailed;
}

// The first line ties the note to this record: the moves recorded before these, how many
// these are, and "next" while the record is still under its temporary names. Then each move's
// two paths, and "#" with the length of all those lines as read back (paths in their bytes).
// The note is written over the last one in one go, so the file may go on with the tail of a
// longer note before it, which the reader leaves alone.
std::size_t Journal::startNote(long long before, std::size_t moves) {
  m_line.clear();
  appendDecimal(m_line, before);
  m_line += ' ';
  appendDecimal(m_line, static_cast<long long>(moves));
  if (!m_inPlace) m_line += " next";
  const std::size_t lengthRead = m_line.size() + 2;
  m_line += "\r\n";
  return lengthRead;
}

std::size_t Journal::addToNote(std::string_view path) {
  appendJournalText(m_line, path);
  m_line += "\r\n";
  return path.size() + 2;
}

bool Journal::writeNote(std::size_t lengthRead) {
  m_line += '#';
  appendDecimal(m_line, static_cast<long long>(lengthRead));
  m_line += "\r\n";
  if (m_inFlight->overwriteStart(m_line) == 0) return true;
  m_inFlightFailed = true;
  m_inFlight->close();
  m_workspace.fs.removeFile(m_workspace.inFlightPath());
  return false;
}

void Journal::putInPlace() {
  FileSystem& fs = m_workspace.fs;
  m_keptHistory = keepInUndoHistory(m_workspace, &m_kept);
  // The open files move with their names.
  if (int error = fs.moveFile(m_workspace.nextUndoOldPath(), m_workspace.undoOldPath())) {
    throwFileError(fs, error, journalWriteFailed());
  }
  m_inPlace = true;
  if (int error = fs.moveFile(m_workspace.nextUndoNewPath(), m_workspace.undoNewPath())) {
    throwFileError(fs, error, journalWriteFailed());
  }
}

// The end of a record that was never put in place: the temporary pair goes. True when that
// was all there was to do.
bool Journal::endedOutOfPlace() noexcept {
  m_finished = true;
  if (m_inPlace) return false;
  endInFlight();
  discard();
  return true;
}

void Journal::finish() {
  if (endedOutOfPlace()) return;
  FileSystem& fs = m_workspace.fs;
  int error = m_old.file->sync();
  for (int next : {m_new.file->sync(), m_old.file->close(), m_new.file->close(),
                   fs.syncFolder(m_workspace.programFolder),
                   m_keptHistory ? fs.syncFolder(m_workspace.undoHistoryFolder()) : 0}) {
    if (error == 0) error = next;
  }
  endInFlight();
  if (error != 0) throwFileError(fs, error, journalWriteFailed());
  if (m_keptHistory) pruneUndoHistory(m_workspace);
}

// The note in flight has served once the record is ended.
void Journal::endInFlight() noexcept {
  if (!m_inFlight) return;
  m_inFlight->close();
  m_inFlight.reset();
  m_workspace.fs.removeFile(m_workspace.inFlightPath());
}

// The record in place goes, then the kept one comes back, its new side first: a kill between
// its two moves leaves the new side in place and the old side in the history, which
// completeInterruptedSwap moves back into the history, so that the history still holds it whole.
void Journal::withdraw() {
  if (endedOutOfPlace()) return;
  FileSystem& fs = m_workspace.fs;
  m_old.file->close();
  m_new.file->close();
  endInFlight();
  int error = 0;
  const auto note = [&error](int next) {
    if (error == 0) error = next;
  };
  note(fs.removeFile(m_workspace.undoOldPath()));
  note(fs.removeFile(m_workspace.undoNewPath()));
  if (error == 0 && m_keptHistory) {
    constexpr int kNoSuchFile = static_cast<int>(std::errc::no_such_file_or_directory);
    for (const auto& [from, to] : {std::pair{&m_kept.newPath, m_workspace.undoNewPath()},
                                   std::pair{&m_kept.oldPath, m_workspace.undoOldPath()}}) {
      if (const int moved = fs.moveFile(*from, to); moved != kNoSuchFile) note(moved);
    }
    note(fs.syncFolder(m_workspace.undoHistoryFolder()));
  }
  note(fs.syncFolder(m_workspace.programFolder));
  if (error != 0) throwFileError(fs, error, journalWriteFailed());
}

}  // namespace tavisto
