#pragma once

#include <string>
#include <vector>

namespace tavisto {

struct Workspace;

/// A record of one rename run: its pair of undo files.
struct UndoRecord {
  std::string stamp;  // when the record was replaced, as "YYYYMMDD-HHMMSS-mmm" in UTC; empty for the latest
  std::string oldPath;
  std::string newPath;
};

/// How many replaced records the history folder keeps.
inline constexpr std::size_t kUndoHistorySize = 20;

/// The record in place (~tmp_old.txt, ~tmp_new.txt).
UndoRecord latestUndoRecord(const Workspace& workspace);

/// The records kept in the history folder whose two files are both there, newest first;
/// empty when the folder is missing, is a symbolic link or cannot be listed. An interrupted swap is completed
/// first (completeInterruptedSwap).
std::vector<UndoRecord> listUndoHistory(Workspace& workspace);

/// Finishes the swap of undo files that a run killed in the middle of it left half done: the
/// record in place moving into the history (one of its files already there), or the run's
/// new pair moving into place (one of its files, or both, still under the temporary names).
/// Afterwards the record in place and the newest kept record are whole pairs again. Changes
/// nothing when no swap was interrupted; never raises (what cannot be moved stays as it is).
void completeInterruptedSwap(Workspace& workspace);

/// Creates the history folder unless it is there; raises Error when it cannot be created or
/// something else has its name, a symbolic link included (never followed).
void createUndoHistoryFolder(Workspace& workspace);

/// Moves a record (either file of it that exists; the record in place when none is given)
/// into the history folder under the present time. Returns whether anything was moved; kept,
/// when given, gets the paths it was moved to. Raises Error when a file cannot be moved.
/// Nothing is removed: a record kept by a run that then takes it back leaves the history as
/// it was (see pruneUndoHistory).
bool keepInUndoHistory(Workspace& workspace, UndoRecord* kept = nullptr);
bool keepInUndoHistory(Workspace& workspace, const UndoRecord& record, UndoRecord* kept = nullptr);

/// Removes the oldest records beyond kUndoHistorySize; failed removals are left for the next
/// time. Never raises.
void pruneUndoHistory(Workspace& workspace);

}  // namespace tavisto
