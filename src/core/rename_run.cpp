#include "core/rename_run.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/entry_list.h"
#include "core/file_system.h"
#include "core/journal.h"
#include "core/own_places.h"
#include "core/path_parts.h"
#include "core/rename_check.h"
#include "core/rename_order.h"
#include "core/rename_plan.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "core/workspace.h"

namespace tavisto {

namespace {

constexpr std::string_view kDoneMark = "  ○";
// A temporary name of the order-safe run: this start and random hexadecimal digits.
constexpr std::string_view kTemporaryStart = ".~tavisto-";
constexpr int kTemporaryTries = 100;

// The confirmation's text: with rows that will fail, a second paragraph counts them.
std::string confirmation(const RenameCheck& check) {
  std::string text = translate("RenameRun", "ファイル名を一括更新します。よろしいですか?");
  const RenameCheck::Counts& counts = check.counts();
  if (counts.problems == 0) return text;
  const auto group = [&](ProblemGroup which) { return counts.groups[static_cast<std::size_t>(which)]; };
  text += "\n\n";
  text += fillText(translate("RenameRun", "このうち %1 件は変更できません (既に存在=%2, 重複=%3, 入れ替え・循環=%4, その他=%5)"),
                   {counts.problems, group(ProblemGroup::Exists), group(ProblemGroup::Duplicate),
                    group(ProblemGroup::Order), group(ProblemGroup::Other)});
  return text;
}

// Asks whether to run, counting the rows that the check the window shows expects to fail;
// where it shows none of this plan, a check made now counts them.
bool confirmed(Workspace& workspace, const RenamePlan& plan) {
  const RenameCheck* shown = workspace.shownCheck ? workspace.shownCheck() : nullptr;
  std::optional<RenameCheck> own;
  if (shown == nullptr || !shown->isComplete() || !shown->plan().readsAs(plan)) {
    own.emplace(plan);
    const std::unique_ptr<PathProbe> probe = workspace.fs.openPathProbe();
    own->completeOnDisk(*probe);
    shown = &*own;
  }
  return workspace.ui.get().askOkCancel(confirmation(*shown), translate("RenameRun", "ファイル名更新確認"), DefaultAnswer::Ok);
}

// Marks the moves whose old path is a folder that another path of the moves lies in.
std::vector<unsigned char> foldersOfOthers(const std::vector<Journal::Move>& moves) {
  std::unordered_map<std::string_view, std::size_t> bySource;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (!moves[i].first.empty()) bySource.emplace(moves[i].first, i);
  }
  std::vector<unsigned char> folders(moves.size(), 0);
  for (const Journal::Move& move : moves) {
    for (const std::string_view path : {std::string_view(move.first), std::string_view(move.second)}) {
      for (std::size_t slash = path.rfind('/'); slash != std::string_view::npos && slash > 0;
           slash = path.rfind('/', slash - 1)) {
        if (const auto folder = bySource.find(path.substr(0, slash)); folder != bySource.end()) folders[folder->second] = 1;
      }
    }
  }
  return folders;
}

// Spells every path of the moves that lay in the folder `from` as lying in `to`, where the
// folder went.
void followFolder(std::vector<Journal::Move>& moves, std::string_view from, std::string_view to) {
  const std::string oldFolder(from);
  const std::string newFolder(to);
  for (Journal::Move& move : moves) {
    for (std::string* path : {&move.first, &move.second}) {
      if (liesIn(*path, oldFolder)) path->replace(0, oldFolder.size(), newFolder);
    }
  }
}

// The moves of one run: each is journalled as soon as it is made, and each row gets its mark.
class RenameRun {
 public:
  RenameRun(Workspace& workspace, const RenamePlan& plan, Journal& journal, OwnPlaces& ownPlaces)
      : m_workspace(workspace),
        m_plan(plan),
        m_journal(journal),
        m_ownPlaces(ownPlaces),
        m_progress(translate("RenameRun", "ファイル名変更中... ( %1 )")),
        m_unchangedMark(translate("RenameRun", "  △変更無し")),
        m_failedMark(failedRenameMark()) {}

  // Moves the rows one at a time in row order, without temporary names.
  void inRowOrder() {
    for (int row = 1; row <= m_plan.entryCount(); ++row) {
      const RowCheck action = m_plan.action(row);
      if (action == RowCheck::Unchanged) {
        unchanged(row);
        continue;
      }
      showProgress(row);
      // A refused row is never moved: its name is one the system or the undo files cannot
      // carry, or it names one of the program's own files or folders, as the disk stands at
      // its turn.
      if (isRefusal(action)) {
        failed(row, reasonText(action));
        continue;
      }
      moveRow(row);
    }
  }

  // Moves the rows that the list alone shows will move in an order in which chains succeed,
  // and each cycle through one temporary name; a cycle that cannot be completed is moved back.
  // Rows that cannot move (refused, duplicates) are not tried.
  void inSafeOrder() {
    const RenameCheck check(m_plan);
    for (int row = 1; row <= m_plan.entryCount(); ++row) {
      const RowCheck kind = check.kind(row);
      if (kind == RowCheck::Unchanged) {
        unchanged(row);
      } else if (!willMove(kind)) {
        showProgress(row);
        failed(row, reasonText(kind));
      }
    }
    const RenameOrder order(check);
    const std::vector<int>& steps = order.steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i] > 0) {
        showProgress(steps[i]);
        // The moves before it may have made its path lead to one of the program's places.
        if (const RowCheck action = m_plan.action(steps[i]); isRefusal(action)) {
          failed(steps[i], reasonText(action));
          continue;
        }
        moveRow(steps[i]);
        continue;
      }
      const auto count = static_cast<std::size_t>(-steps[i]);
      cycle(steps.data() + i + 1, count);
      i += count;
    }
  }

  int rows() const { return m_plan.entryCount(); }
  int unchangedCount() const { return m_unchanged; }
  int successes() const { return m_successes; }
  int errors() const { return m_errors; }
  /// Whether every file is where it was before the run: no row moved, and the moves of every
  /// cycle that could not complete went back.
  bool everyFileIsBack() const { return m_successes == 0 && !m_leftAway; }

 private:
  struct Move {
    std::string from;
    std::string to;
  };

  // The rows of a cycle, each row's new path being the next row's old path: the first row's
  // file steps aside under a temporary name, the others follow from the last row back, and the
  // first one's file moves from its temporary name last. The cycle's moves are noted as in
  // flight before the first of them. A folder of the cycle takes the paths of the cycle that
  // lie in it along: they are spelled anew, and noted again, once it has moved.
  void cycle(const int* rows, std::size_t count) {
    std::vector<Journal::Move> moves;
    std::vector<int> movedRows;
    paths(rows[0]);
    moves.push_back({m_from, std::string()});
    movedRows.push_back(rows[0]);
    const std::string firstTarget = m_to;
    for (std::size_t i = count; i-- > 1;) {
      paths(rows[i]);
      moves.push_back({m_from, m_to});
      movedRows.push_back(rows[i]);
    }
    moves.push_back({std::string(), firstTarget});
    movedRows.push_back(rows[0]);

    showProgress(rows[0]);
    // Room for every move of the cycle and for every move back, before the first of them.
    std::vector<Journal::Move> room = moves;
    room.front().second = room.back().first = temporaryLike(moves.front().first);
    for (std::size_t i = moves.size(); i-- > 0;) room.push_back({room[i].second, room[i].first});
    m_journal.secureRoom(room);
    const std::vector<unsigned char> folders = foldersOfOthers(moves);
    const long long before = m_journal.recorded();
    bool noted = false;
    int error = moveToTemporary(moves, before, noted);
    if (error == 0 && !noted) m_journal.noteInFlight(moves, before);
    std::size_t made = 0;
    const auto follow = [&](std::size_t i, bool back) {
      if (!folders[i]) return;
      followFolder(moves, back ? moves[i].second : moves[i].first, back ? moves[i].first : moves[i].second);
      if (!back) m_journal.noteInFlight(moves, before);
    };
    if (error == 0) follow(made++, false);
    for (; error == 0 && made < moves.size(); ++made) {
      showProgress(movedRows[made]);
      error = move(moves[made].first, moves[made].second);
      if (error != 0) break;
      follow(made, false);
    }
    if (error == 0) {
      for (std::size_t i = 0; i < count; ++i) done(rows[i]);
      return;
    }
    const int failedRow = movedRows[made];
    if (made == 0) m_journal.noteNothingInFlight();
    // Back in reverse, noted in flight and journalled too, so that every file is under its old
    // name again. A move back that fails (another program took the name meanwhile) leaves that
    // file where it is, under a name the journal holds, and the others still go back.
    for (std::size_t i = made; i-- > 0;) {
      m_journal.noteMoveInFlight(moves[i].second, moves[i].first);
      if (move(moves[i].second, moves[i].first) == 0) {
        follow(i, true);
      } else {
        m_leftAway = true;
      }
    }
    const std::string reason = m_workspace.fs.moveErrorText(error);
    const std::string undone = translate("RenameRun", "入れ替え・循環の他の行が変更できなかったため、元に戻しました");
    for (std::size_t i = 0; i < count; ++i) failed(rows[i], rows[i] == failedRow ? reason : undone);
  }

  // A path as long as the temporary name that moveToTemporary may give the file at path (in
  // its own folder or one above: never longer than this).
  static std::string temporaryLike(std::string_view path) {
    std::string temporary(folderPart(path));
    temporary += kTemporaryStart;
    temporary.append(12, '0');
    return temporary;
  }

  // Moves the cycle's first file to a fresh name, never onto an existing one, beside it or,
  // when its folder lies in a folder of the cycle (which another file of the cycle may go
  // into), in the nearest folder above that lies in none; the name goes into the cycle's first
  // and last move, and the moves are noted before each try.
  int moveToTemporary(std::vector<Journal::Move>& moves, long long before, bool& noted) {
    static std::mt19937_64 random{std::random_device{}()};
    std::string_view folder = folderPart(moves.front().first);
    const auto inAFolderOfTheCycle = [&moves](std::string_view candidate) {
      return std::any_of(moves.begin(), moves.end() - 1,
                         [candidate](const Journal::Move& move) {
                           return candidate == move.first || liesIn(candidate, move.first);
                         });
    };
    while (folder.size() > 1 && inAFolderOfTheCycle(folder.substr(0, folder.size() - 1))) {
      folder = folderPart(folder.substr(0, folder.size() - 1));
    }
    int error = 0;
    for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
      std::string& temporary = moves.front().second;
      temporary.assign(folder);
      temporary += kTemporaryStart;
      constexpr char kDigits[] = "0123456789abcdef";
      std::uint64_t bits = random();
      for (int digit = 0; digit < 12; ++digit, bits >>= 4) temporary += kDigits[bits & 15];
      moves.back().first = temporary;
      noted = m_journal.noteInFlight(moves, before);
      error = move(moves.front().first, temporary);
      if (error == 0 || !m_workspace.fs.isTaken(error)) return error;
    }
    return error;
  }

  // Moves one row's file and marks the row; a move that was made is marked done before it is
  // journalled, as the file has moved whatever the journal says. The move is noted in flight
  // first, so that a kill between the move and its record leaves the undo exact.
  void moveRow(int row) {
    paths(row);
    m_journal.secureRoom(m_from, m_to);
    m_journal.noteMoveInFlight(m_from, m_to);
    if (const int error = m_workspace.fs.moveFile(m_from, m_to); error != 0) {
      m_journal.noteNothingInFlight();
      failed(row, m_workspace.fs.moveErrorText(error));
      return;
    }
    m_ownPlaces.moved();
    done(row);
    m_journal.record(m_from, m_to);
  }

  // Moves a file of a cycle and journals the move at once; 0 or the error number.
  int move(const std::string& from, const std::string& to) {
    const int error = m_workspace.fs.moveFile(from, to);
    if (error == 0) {
      m_ownPlaces.moved();
      m_journal.record(from, to);
    }
    return error;
  }

  void paths(int row) {
    m_from.clear();
    m_plan.oldPath(row).appendTo(m_from);
    m_to.clear();
    m_plan.newPath(row).appendTo(m_to);
  }

  // Shows the row about to be tried, then lets the window handle its events, which shows the
  // marks of the rows before it.
  void showProgress(int row) {
    m_workspace.ui.get().setStatusText(m_progress.with(row));
    m_workspace.ui.get().processEvents();
  }

  void unchanged(int row) {
    m_workspace.entries.setCell(EDIT_STATE, row, m_unchangedMark);
    ++m_unchanged;
    m_workspace.ui.get().processEvents();
  }
  void done(int row) {
    m_workspace.entries.setCell(EDIT_STATE, row, kDoneMark);
    ++m_successes;
  }

  // A kind's reason text, looked up once for all the rows that share it, as the marks are.
  const std::string& reasonText(RowCheck kind) {
    std::string& text = m_reasons[static_cast<std::size_t>(kind)];
    if (text.empty()) text = rowCheckText(kind);
    return text;
  }

  void failed(int row, std::string_view reason) {
    m_workspace.entries.setCell(EDIT_STATE, row, m_failedMark);
    m_workspace.ui.get().showFailureReason(row, reason);
    ++m_errors;
  }

  Workspace& m_workspace;
  const RenamePlan& m_plan;
  Journal& m_journal;
  OwnPlaces& m_ownPlaces;
  std::string m_from;
  std::string m_to;
  // The texts of the run in the user's language, looked up once for all rows.
  CounterText m_progress;
  const std::string m_unchangedMark;
  const std::string m_failedMark;
  std::array<std::string, static_cast<std::size_t>(RowCheck::Rename) + 1> m_reasons;  // by kind, at its first row
  int m_unchanged = 0;
  int m_successes = 0;
  int m_errors = 0;
  bool m_leftAway = false;  // a move back of a cycle failed
};

// Reserves room in the journal for the record of every row the plan lets move, in one step
// rather than one per move. Where there is not room for all, each move still secures its own
// before it is made, so the rows that fit are renamed; without room even for the first row's
// record, this raises Error, before the run shows any row.
void reserveRoomForPlan(Journal& journal, const RenamePlan& plan) {
  long long oldBytes = 0;
  long long newBytes = 0;
  long long firstOld = 0;
  long long firstNew = 0;
  std::string path;
  for (int row = 1; row <= plan.entryCount(); ++row) {
    const RowCheck action = plan.action(row);
    if (action == RowCheck::Unchanged || isRefusal(action)) continue;
    path.clear();
    plan.oldPath(row).appendTo(path);
    oldBytes += static_cast<long long>(journal.lineLength(path));
    path.clear();
    plan.newPath(row).appendTo(path);
    newBytes += static_cast<long long>(journal.lineLength(path));
    if (firstOld == 0) {
      firstOld = oldBytes;
      firstNew = newBytes;
    }
  }
  if (journal.reserveRoom(oldBytes, newBytes) != 0) journal.secureRoom(firstOld, firstNew);
}

}  // namespace

std::string failedRenameMark() { return translate("RenameRun", "×変更失敗"); }

int ExecuteRename(Workspace& workspace) {
  // The window handles its events between the rows: commands that change the list wait for
  // the run to end, the cells cannot be edited, and a second run is refused.
  const StepScope step(workspace);
  const RenameRunScope running(workspace);
  UserInterface& ui = workspace.ui;
  OwnPlaces ownPlaces(workspace);
  const RenamePlan plan(workspace, &ownPlaces);
  if (!ui.option(Option::ConfigConfilmNameEdit) && !confirmed(workspace, plan)) {
    ui.setStatusText(translate("RenameRun", "処理中断 ( ファイル名更新確認に対する、ユーザによる中断 )"));
    return 0;
  }

  Journal journal(workspace);
  // The journal may have made the history folder.
  ownPlaces.lookAgain();
  reserveRoomForPlan(journal, plan);
  RenameRun run(workspace, plan, journal, ownPlaces);
  if (plan.orderSafe()) {
    run.inSafeOrder();
  } else {
    run.inRowOrder();
  }

  ui.processEvents();
  // A run whose moves all went back leaves the last record in place.
  if (run.everyFileIsBack()) {
    journal.withdraw();
  } else {
    journal.finish();
  }

  // The summary grows a count at a time, each step shown.
  std::string summary = fillText(translate("RenameRun", "処理完了 総数=%1"), {run.rows()});
  ui.setStatusText(summary);
  if (run.errors() > 0) {
    summary += fillText(translate("RenameRun", "  変換エラー=%1"), {run.errors()});
    ui.setStatusText(summary);
  }
  summary += fillText(translate("RenameRun", "  成功=%1"), {run.successes()});
  ui.setStatusText(summary);
  summary += fillText(translate("RenameRun", "  変更無し=%1"), {run.unchangedCount()});
  ui.setStatusText(summary);
  return run.errors();
}

}  // namespace tavisto
