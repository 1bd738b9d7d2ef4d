#pragma once

#include <string>
#include <vector>

namespace tavisto {

struct UndoRecord;
struct Workspace;

/// Loads a record of undo files into the entry list as the moves that take every file back
/// (see NetMoves): one row per file that is not where it was before the run, from the path the
/// record leaves it at to the path it had, whatever temporary names and steps it went through;
/// the file moved last comes first, and each row's paths are as they will be at its turn, so
/// that the next rename run moves every file back (a chain, or a file and its folder,
/// included; a swap or a cycle with the order-safe option). Line k of one file pairs with line
/// k of the other; a file ends at its first NUL byte, a last line without its line break is
/// left out, and so is one whole line at the end of the old side beyond the new side (a run
/// stopped between its two writes). Raises Error, and leaves the list unchanged, when either
/// file cannot be opened or read or when the numbers of their whole lines differ in any other
/// way.
void LoadUndoFiles(Workspace& workspace, const UndoRecord& record);
/// The latest record (~tmp_old.txt, ~tmp_new.txt), as F8 loads it, once what a stopped run left
/// is settled (trySettleInterruptedRun). Raises Error saying that there
/// is no record yet when neither file is there.
void LoadUndoFiles(Workspace& workspace);

/// Settles what a run stopped in the middle (killed, or ended by an error) left behind, before
/// anything reads the record or replaces it: a swap of undo files left half done is completed
/// (completeInterruptedSwap); each move of the note of moves in flight that was cut between
/// its steps is finished where what it left is its own (FileSystem::finishMove); a noted move
/// that was made and that its record lacks joins the record (its two files are written anew
/// whole, then put in place); copies under the copy name (".~tavisto-copy-" and six
/// characters) in the folders of the noted targets are removed; a pair the run left under the
/// temporary names is put in place when it holds a move and removed when it holds none; then
/// the note goes. Raises Error when a record cannot be written anew or put in place; what
/// cannot be removed stays.
void settleInterruptedRun(Workspace& workspace);
/// settleInterruptedRun for an undo load, which reads the record as it is when it cannot be
/// settled; never raises.
void trySettleInterruptedRun(Workspace& workspace) noexcept;

/// What a record holds, as the history lists it.
struct UndoSummary {
  int moves = 0;                        // the files the record's undo moves back (one row each)
  std::vector<std::string> firstNames;  // the old names of the first few of them, in run order
  std::string error;                    // why the record cannot be loaded; empty when it can
};

/// Reads the record by the rules of LoadUndoFiles; never raises.
UndoSummary summarizeUndoFiles(Workspace& workspace, const UndoRecord& record, int names = 3);

}  // namespace tavisto
