#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/undo_history.h"

namespace tavisto {

class OutputFile;
struct Workspace;

/// The record a rename run keeps of its moves, in the undo files. It is written under
/// temporary names beside the record in place, and put in place (the record it replaces
/// kept in the history folder) right after the first move: a run that moves nothing leaves
/// the last record as it was, and a run whose moves took every file back (see withdraw) can
/// put it back. Each line reaches the system at once, whole or not at all: a killed run may
/// leave NUL bytes after its lines (room reserved ahead), which end the record.
class Journal {
 public:
  /// Settles what a stopped run left (settleInterruptedRun), then creates the new pair
  /// under its temporary names; raises Error when either file or the history folder cannot be
  /// created, a file of the record in place or the history folder shows that it cannot be
  /// moved, or the note cannot be settled (nothing has moved then).
  explicit Journal(Workspace& workspace);
  /// Removes the temporary pair when nothing was recorded in it and no move was noted in
  /// flight (a noted move may have been made: the pair is left for settleInterruptedRun);
  /// never raises.
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  /// Whether a path reads back from the undo files as the same path; a path that cannot is
  /// never moved.
  static bool canRecord(std::string_view path);

  /// Records one move that was made, each path on a line of its own, LF, CR and byte 26
  /// standing as code points (see name_text.h). The first one puts the new pair in place. Raises Error
  /// when a line cannot be written (both files are then cut back to their last whole pair)
  /// or the pair cannot be put in place.
  void record(std::string_view oldPath, std::string_view newPath);

  /// A move as its old and new path.
  using Move = std::pair<std::string, std::string>;
  /// Notes the moves about to be made, in order, in the program's in-flight file: an undo load
  /// or the next run, after the process was killed between one of them and its record, finds
  /// it there (see settleInterruptedRun), also before the record is put in place. Never
  /// raises: a note that cannot be written is left out, and the record stays what it promises
  /// without it. `before` is the number of moves recorded before the first of them. True when
  /// the note is written.
  bool noteInFlight(const std::vector<Move>& moves, long long before);
  /// Notes the one move about to be made outside a cycle as noteInFlight does, after the
  /// moves recorded so far; never raises.
  bool noteMoveInFlight(std::string_view oldPath, std::string_view newPath);
  /// Notes that no move is in flight, after a noted move failed, so that nothing at its paths
  /// is taken for its leftovers; never raises.
  void noteNothingInFlight();
  /// Secures room in both undo files for the records of the moves about to be made, after the
  /// lines written so far, so that a move is made only when its record will find room. Raises
  /// Error (nothing has moved for them then) when the disk has none.
  void secureRoom(const std::vector<Move>& moves);
  void secureRoom(std::string_view oldPath, std::string_view newPath);
  /// The same for records of the given lengths in bytes, each side's lines together.
  void secureRoom(long long oldBytes, long long newBytes);
  /// Reserves that room as secureRoom does, without raising: 0 or the error number.
  int reserveRoom(long long oldBytes, long long newBytes);
  /// The length of a path's line in the undo files, its line break included.
  std::size_t lineLength(std::string_view path);
  /// The number of moves recorded so far.
  long long recorded() const { return m_pairs; }

  /// Ends the record: with moves recorded, syncs both files and the program folder (and the
  /// history folder when a record was kept there) and closes them; without, removes the
  /// temporary pair. Raises Error when a file cannot be synced or closed.
  void finish();
  /// Ends a record whose moves took every file back where it was, in place of finish(): it is
  /// removed, and the record it replaced is put back in place. Raises Error when a file cannot
  /// be removed or put back, or a folder synced.
  void withdraw();

 private:
  struct Side {
    std::unique_ptr<OutputFile> file;
    long long size = 0;  // bytes of whole lines written
  };
  int writeLine(Side& side, std::string_view path);
  bool openInFlight();
  std::size_t startNote(long long before, std::size_t moves);
  std::size_t addToNote(std::string_view path);
  bool writeNote(std::size_t lengthRead);
  void putInPlace();
  bool endedOutOfPlace() noexcept;
  void endInFlight() noexcept;
  void discard() noexcept;

  Workspace& m_workspace;
  UndoRecord m_kept;  // where the record this one replaced was kept
  Side m_old;
  Side m_new;
  std::string m_line;
  std::unique_ptr<OutputFile> m_inFlight;
  bool m_inFlightFailed = false;
  long long m_pairs = 0;  // the moves recorded
  bool m_inPlace = false;
  bool m_keptHistory = false;
  bool m_finished = false;
};

}  // namespace tavisto
