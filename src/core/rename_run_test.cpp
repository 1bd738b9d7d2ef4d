#include "core/rename_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <system_error>

#include "core/entry_list.h"
#include "core/error.h"
#include "core/path_parts.h"
#include "core/row_check.h"
#include "core/undo_files.h"
#include "core/undo_history.h"
#include "core/workspace.h"
#include "testing/entry_cells.h"
#include "testing/memory_file_system.h"
#include "testing/recording_user_interface.h"

namespace tavisto {
namespace {

constexpr const char* kUnchanged = "  △変更無し";
constexpr const char* kDone = "  ○";
constexpr const char* kFailed = "×変更失敗";
constexpr int kIsADirectory = static_cast<int>(std::errc::is_a_directory);
constexpr int kNoSpace = static_cast<int>(std::errc::no_space_on_device);
const std::string kProgramFolder = "/home/user/";

struct Entry {
  std::string dir;
  std::string name;
  std::string dirAfter;
  std::string nameAfter;
};

class RenameRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.addFolder(files());
    fs.beforeMove = [this](const MemoryFileSystem::Move& move) {
      if (workspace.isOwnFile(move.from)) return 0;  // the journal put in place
      ++moveAttempts;
      if (beforeEachMove) beforeEachMove();
      return 0;
    };
  }

  std::string files() const { return kProgramFolder + "files/"; }
  void write(const std::string& name, const std::string& bytes) { fs.addFile(kProgramFolder + name, bytes); }
  std::string read(const std::string& name) const { return fs.contents(kProgramFolder + name); }
  void setEntries(const std::vector<Entry>& rows) {
    entries.setRowCount(static_cast<int>(rows.size()) + 1);
    int r = 1;
    for (const Entry& row : rows) {
      entries.setCell(DIR_PATH, r, row.dir);
      entries.setCell(FILE_NAME, r, row.name);
      entries.setCell(DIR_PATH_AFTER, r, row.dirAfter);
      entries.setCell(FILE_NAME_AFTER, r, row.nameAfter);
      entries.setCell(EDIT_STATE, r, "old mark");
      ++r;
    }
  }
  // An entry in the files folder renamed within it.
  Entry renamed(const std::string& name, const std::string& nameAfter) const {
    return {files(), name, files(), nameAfter};
  }
  std::vector<std::string> marks() const { return columnCells(entries, EDIT_STATE); }
  std::vector<std::string> cellsBesidesMarks() const {
    std::vector<std::string> result;
    for (int r = 0; r < entries.rowCount(); ++r)
      for (Column c : {DIR_PATH, FILE_NAME, DIR_PATH_AFTER, FILE_NAME_AFTER})
        result.emplace_back(entries.cell(c, r));
    return result;
  }
  std::set<std::string> filesPresent() {
    std::set<std::string> names;
    fs.listDirectory(files(), [&](std::string_view name) { names.emplace(name); });
    return names;
  }
  void fillUndoFiles() {
    write("~tmp_old.txt", "earlier old\r\n");
    write("~tmp_new.txt", "earlier new\r\n");
  }
  std::set<std::string> programFiles() {
    std::set<std::string> names;
    fs.listDirectory(kProgramFolder, [&](std::string_view name) { names.emplace(name); });
    return names;
  }
  // Files a and b to swap in order, after the record of an earlier run.
  void setUpASwapAfterARecord() {
    write("files/a", "a");
    write("files/b", "b");
    fillUndoFiles();
    ui.setOption(Option::OrderSafeRename, true);
    ui.setOption(Option::ConfigConfilmNameEdit, true);
    setEntries({renamed("a", "b"), renamed("b", "a")});
  }
  std::string undoOld() const { return read("~tmp_old.txt"); }
  std::string undoNew() const { return read("~tmp_new.txt"); }

  EntryList entries;
  RecordingUserInterface ui;
  MemoryFileSystem fs;
  Workspace workspace{entries, ui, fs, kProgramFolder};
  int moveAttempts = 0;
  std::function<void()> beforeEachMove;
};

TEST_F(RenameRunTest, NoEntryChanged) {
  write("files/a", "a");
  write("files/b", "b");
  fillUndoFiles();
  setEntries({renamed("a", "a"), renamed("b", "b")});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].text, "ファイル名を一括更新します。よろしいですか?");
  EXPECT_EQ(ui.questions[0].caption, "ファイル名更新確認");
  EXPECT_EQ(ui.questions[0].preselected, DefaultAnswer::Ok);
  EXPECT_EQ(marks(), (std::vector<std::string>{kUnchanged, kUnchanged}));
  EXPECT_EQ(moveAttempts, 0);
  // A run that moves nothing leaves the last record as it was, and nothing beside it.
  EXPECT_EQ(undoOld(), "earlier old\r\n");
  EXPECT_EQ(undoNew(), "earlier new\r\n");
  EXPECT_EQ(programFiles(), (std::set<std::string>{"files", "undo", "~tmp_new.txt", "~tmp_old.txt"}));
  EXPECT_EQ(ui.status(), "処理完了 総数=2  成功=0  変更無し=2");
}

TEST_F(RenameRunTest, OneMovedAndTwoUnchanged) {
  for (const char* name : {"a", "b", "c"}) write(std::string("files/") + name, name);
  setEntries({renamed("a", "a"), renamed("b", "d"), renamed("c", "c")});
  const auto before = cellsBesidesMarks();
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(marks(), (std::vector<std::string>{kUnchanged, kDone, kUnchanged}));
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"a", "c", "d"}));
  EXPECT_EQ(read("files/d"), "b");
  EXPECT_EQ(undoOld(), files() + "b\r\n");
  EXPECT_EQ(undoNew(), files() + "d\r\n");
  EXPECT_EQ(cellsBesidesMarks(), before);  // the old names stay in the list
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{
                             "ファイル名変更中... ( 2 )",
                             "処理完了 総数=3",
                             "処理完了 総数=3  成功=1",
                             "処理完了 総数=3  成功=1  変更無し=2",
                         }));
  EXPECT_EQ(ui.processEventsCalls, 4);  // at each row, and once after the moves
}

// The window handles its events at every row of a run, in row order and in the order-safe
// order alike: each time, the rows tried before have their marks and the status line names the
// row about to be tried, and the run counts as a step and as a run under way, so that the
// window holds back what would change the list under it.
TEST_F(RenameRunTest, TheWindowHandlesItsEventsAtEveryRowWithTheRowsBeforeItMarked) {
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  for (const bool orderSafe : {false, true}) {
    SCOPED_TRACE(orderSafe ? "order-safe" : "row order");
    const std::string folder = files() + (orderSafe ? "safe/" : "rows/");
    fs.addFolder(folder);
    for (const char* name : {"a", "b", "c", "x", "y", "k"}) fs.addFile(folder + name, name);
    // Unchanged, two moves, a swap (which fails in row order) and a last move.
    const std::vector<std::vector<std::string>> names = {{"k", "k"}, {"a", "A"}, {"b", "B"},
                                                         {"x", "y"}, {"y", "x"}, {"c", "C"}};
    std::vector<Entry> rows;
    for (const auto& name : names) rows.push_back({folder, name[0], folder, name[1]});
    setEntries(rows);
    ui.setOption(Option::OrderSafeRename, orderSafe);
    struct Seen {
      std::string status;
      int marked;
      int steps;
      bool running;
    };
    std::vector<Seen> seen;
    ui.onProcessEvents = [&] {
      const auto cells = marks();
      const auto marked = static_cast<int>(std::count_if(cells.begin(), cells.end(), [](const std::string& mark) { return mark != "old mark"; }));
      seen.push_back({ui.status(), marked, workspace.stepsRunning, workspace.renameRunning});
    };
    ExecuteRename(workspace);
    ui.onProcessEvents = nullptr;

    const int count = static_cast<int>(names.size());
    ASSERT_GE(seen.size(), names.size() + 1);
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].steps, 1) << i;
      EXPECT_TRUE(seen[i].running) << i;
      if (i > 0) {
        EXPECT_GE(seen[i].marked, seen[i - 1].marked) << i;
      }
    }
    EXPECT_LE(seen.front().marked, 1);
    EXPECT_EQ(seen.back().marked, count);
    // Every row that is tried is named while its own mark is still to come.
    for (int row = 2; row <= count; ++row) {
      const std::string progress = "ファイル名変更中... ( " + std::to_string(row) + " )";
      const auto at = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.status == progress; });
      ASSERT_NE(at, seen.end()) << "row " << row << " was never shown in progress";
      EXPECT_LT(at->marked, count) << row;
      if (!orderSafe) {
        EXPECT_EQ(at->marked, row - 1) << "row order: the rows before " << row << " are marked";
      }
    }
    EXPECT_EQ(workspace.stepsRunning, 0);
    EXPECT_FALSE(workspace.renameRunning);
    EXPECT_EQ(marks()[5], kDone);
    EXPECT_EQ(marks()[3], orderSafe ? kDone : kFailed);
  }
}

TEST_F(RenameRunTest, AFailureAddsTheErrorPartAndIsTheResult) {
  for (const char* name : {"a", "b", "c"}) write(std::string("files/") + name, name);
  setEntries({renamed("a", "a"), renamed("missing", "x"), renamed("b", "e"), renamed("c", "c")});
  EXPECT_EQ(ExecuteRename(workspace), 1);
  EXPECT_EQ(marks(), (std::vector<std::string>{kUnchanged, kFailed, kDone, kUnchanged}));
  EXPECT_EQ(ui.status(), "処理完了 総数=4  変換エラー=1  成功=1  変更無し=2");
  EXPECT_EQ(undoOld(), files() + "b\r\n");
  EXPECT_EQ(undoNew(), files() + "e\r\n");
}

TEST_F(RenameRunTest, ALetterCaseChange) {
  write("files/name.txt", "n");
  setEntries({renamed("name.txt", "Name.TXT")});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(marks(), (std::vector<std::string>{kDone}));
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"Name.TXT"}));
}

TEST_F(RenameRunTest, TwoEntriesSwappingNamesBothFail) {
  write("files/a", "a");
  write("files/b", "b");
  setEntries({renamed("a", "b"), renamed("b", "a")});
  EXPECT_EQ(ExecuteRename(workspace), 2);
  EXPECT_EQ(marks(), (std::vector<std::string>{kFailed, kFailed}));
  EXPECT_EQ(read("files/a"), "a");
  EXPECT_EQ(read("files/b"), "b");
  EXPECT_EQ(undoOld(), "");
  EXPECT_EQ(undoNew(), "");
  EXPECT_EQ(ui.status(), "処理完了 総数=2  変換エラー=2  成功=0  変更無し=0");
}

// The question counts the rows that will fail, by group; without such rows it is the bare
// question. The run itself is the same either way.
TEST_F(RenameRunTest, TheConfirmationCountsTheRowsThatWillFail) {
  for (const char* name : {"a", "b", "c", "d", "e", "taken"}) write(std::string("files/") + name, name);
  setEntries({renamed("a", "b"), renamed("b", "a"), renamed("c", "taken"), renamed("d", "new"), renamed("e", "new"),
              renamed("gone", "x"), renamed("taken", "taken")});
  ui.answers = {false};
  EXPECT_EQ(ExecuteRename(workspace), 0);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].text,
            "ファイル名を一括更新します。よろしいですか?\n\n"
            "このうち 5 件は変更できません (既に存在=1, 重複=1, 入れ替え・循環=2, その他=1)");
  EXPECT_EQ(ui.questions[0].caption, "ファイル名更新確認");
  EXPECT_EQ(ExecuteRename(workspace), 5);
  EXPECT_EQ(marks(), (std::vector<std::string>{kFailed, kFailed, kFailed, kDone, kFailed, kFailed, kUnchanged}));

  setEntries({renamed("new", "newer")});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(ui.questions.back().text, "ファイル名を一括更新します。よろしいですか?");
}

// Every failed row is told its reason: the system's for a failed move, the run's own for a
// row it refuses; a row that succeeds is told none.
TEST_F(RenameRunTest, EveryFailureIsToldItsReason) {
  write("files/a", "a");
  write("files/b", "b");
  write("files/taken", "t");
  setEntries({renamed("a", "taken"), renamed("b", "c"), renamed("b", ""), renamed("b", "x/y")});
  EXPECT_EQ(ExecuteRename(workspace), 3);
  EXPECT_EQ(ui.failureReasons, (std::map<int, std::string>{{1, fs.moveErrorText(static_cast<int>(std::errc::file_exists))},
                                                           {3, std::string(rowCheckText(RowCheck::EmptyName))},
                                                           {4, std::string(rowCheckText(RowCheck::SlashInName))}}));
}

// With only names edited, a name holding '/' would move the file into another folder: the run
// refuses it, whether or not that folder exists.
TEST_F(RenameRunTest, ASlashInANameIsRefusedWhenOnlyNamesAreEdited) {
  write("files/a", "a");
  fs.addFolder(kProgramFolder + "files/sub");
  setEntries({renamed("a", "sub/a")});
  EXPECT_EQ(ExecuteRename(workspace), 1);
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"a", "sub"}));
}

TEST_F(RenameRunTest, AnExistingTargetIsNeverReplaced) {
  write("files/a", "a");
  write("files/taken", "keep me");
  fs.addFolder(kProgramFolder + "files/dir");
  setEntries({renamed("a", "taken"), renamed("a", "dir")});
  EXPECT_EQ(ExecuteRename(workspace), 2);
  EXPECT_EQ(read("files/taken"), "keep me");
  EXPECT_EQ(read("files/a"), "a");
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"a", "dir", "taken"}));
}

// F5 twice: the second run fails on every row and keeps the first run's record in place.
TEST_F(RenameRunTest, ASecondRunOnTheSameListFailsAndKeepsTheRecord) {
  write("files/a", "a");
  write("files/b", "b");
  setEntries({renamed("a", "x"), renamed("b", "y")});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  const std::string olds = files() + "a\r\n" + files() + "b\r\n";
  const std::string news = files() + "x\r\n" + files() + "y\r\n";
  EXPECT_EQ(undoOld(), olds);
  EXPECT_EQ(ExecuteRename(workspace), 2);
  EXPECT_EQ(marks(), (std::vector<std::string>{kFailed, kFailed}));
  EXPECT_EQ(undoOld(), olds);
  EXPECT_EQ(undoNew(), news);
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"x", "y"}));
  EXPECT_TRUE(fs.pathsUnder(kProgramFolder + "undo").empty());
}

// Before the edit file is read back the after-columns are empty.
TEST_F(RenameRunTest, BeforeAnyReadBackEveryEntryFails) {
  for (bool noDirEdit : {false, true}) {
    SCOPED_TRACE(noDirEdit ? "folders editable" : "names only");
    ui.setOption(Option::ConfigNoDirEdit, noDirEdit);
    write("files/a", "a");
    fs.addFolder(kProgramFolder + "files/sub");
    setEntries({{files(), "a", "", ""}, {files(), "sub", "", ""}});
    EXPECT_EQ(ExecuteRename(workspace), 2);
    EXPECT_EQ(marks(), (std::vector<std::string>{kFailed, kFailed}));
    EXPECT_EQ(filesPresent(), (std::set<std::string>{"a", "sub"}));
    EXPECT_EQ(undoOld(), "");
    EXPECT_EQ(undoNew(), "");
  }
}

TEST_F(RenameRunTest, CancelTouchesNothing) {
  write("files/a", "a");
  fillUndoFiles();
  setEntries({renamed("a", "b")});
  ui.answers = {false};
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"処理中断 ( ファイル名更新確認に対する、ユーザによる中断 )"}));
  EXPECT_EQ(marks(), (std::vector<std::string>{"old mark"}));
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"a"}));
  EXPECT_EQ(undoOld(), "earlier old\r\n");
  EXPECT_EQ(undoNew(), "earlier new\r\n");
  EXPECT_EQ(ui.processEventsCalls, 0);
}

TEST_F(RenameRunTest, NoQuestionWhenConfirmationIsOff) {
  write("files/a", "a");
  setEntries({renamed("a", "b")});
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  ui.answers = {false};  // would cancel if asked
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"b"}));
}

// The new record is prepared before the first move: where it cannot be, nothing moves and
// the last record stays.
TEST_F(RenameRunTest, UndoFilesThatCannotBeCreatedStopTheRunBeforeAnyMove) {
  struct Case {
    const char* name;
    std::string blocked;  // a folder or file in the way, in the program folder
    bool asFolder;
    int error;
  };
  const Case cases[] = {
      {"old side", "~tmp_old.next.txt", true, kIsADirectory},
      {"new side", "~tmp_new.next.txt", true, kIsADirectory},
      {"history folder", "undo", false, static_cast<int>(std::errc::not_a_directory)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs.remove(kProgramFolder);
    fs.addFolder(files());
    write("files/a", "a");
    fillUndoFiles();
    if (c.asFolder) {
      fs.addFolder(kProgramFolder + c.blocked);
    } else {
      write(c.blocked, "in the way");
    }
    setEntries({renamed("a", "b")});
    try {
      ExecuteRename(workspace);
      FAIL() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), "ファイルの操作に失敗しました (" + fs.errorText(c.error) + ")");
    }
    EXPECT_EQ(undoOld(), "earlier old\r\n");
    EXPECT_EQ(undoNew(), "earlier new\r\n");
    EXPECT_EQ(programFiles(), (std::set<std::string>{"files", "undo", c.blocked, "~tmp_new.txt", "~tmp_old.txt"}));
    EXPECT_EQ(moveAttempts, 0);
    EXPECT_EQ(marks(), (std::vector<std::string>{"old mark"}));
    EXPECT_TRUE(ui.statuses.empty());
  }

  Workspace missing{entries, ui, fs, kProgramFolder + "no-such-folder/"};
  EXPECT_THROW(ExecuteRename(missing), Error);
  EXPECT_EQ(moveAttempts, 0);
}

// A file of the record in place, or the history folder, that shows it cannot be moved (an
// immutable flag, a folder the program may not write in) stops the run before its first move,
// as the record that move makes would have to move them: no row is tried, nothing is left.
TEST_F(RenameRunTest, UndoFilesThatCannotBeMovedStopTheRunBeforeAnyMove) {
  constexpr int kNotPermitted = static_cast<int>(std::errc::operation_not_permitted);
  for (const std::string blocked : {"~tmp_old.txt", "~tmp_new.txt", "undo/"}) {
    SCOPED_TRACE(blocked);
    fs.remove(kProgramFolder);
    fs.addFolder(files());
    fs.addFolder(kProgramFolder + "undo");
    write("files/a", "a");
    fillUndoFiles();
    fs.failMoving(kProgramFolder + blocked, kNotPermitted);
    setEntries({renamed("a", "b")});
    try {
      ExecuteRename(workspace);
      FAIL() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), kProgramFolder + blocked + " を履歴に移せないため、ファイル名の変更を中止しました (" +
                                               fs.errorText(kNotPermitted) + ")");
    }
    EXPECT_EQ(moveAttempts, 0);
    EXPECT_EQ(filesPresent(), (std::set<std::string>{"a"}));
    EXPECT_EQ(marks(), (std::vector<std::string>{"old mark"}));
    EXPECT_TRUE(ui.statuses.empty());
    EXPECT_EQ(undoOld(), "earlier old\r\n");
    EXPECT_EQ(undoNew(), "earlier new\r\n");
    EXPECT_EQ(programFiles(), (std::set<std::string>{"files", "undo", "~tmp_new.txt", "~tmp_old.txt"}));
    EXPECT_TRUE(fs.pathsUnder(kProgramFolder + "undo").empty());
    fs.failMoving(kProgramFolder + blocked, 0);
  }
}

// Room for a move's record is secured before the move: a disk without it stops the run there,
// so every move made is recorded. With no room for the first one, nothing moves and the
// record in place stays and loads as before; the same for a swap, before its first step.
TEST_F(RenameRunTest, AMoveIsMadeOnlyWithRoomForItsRecord) {
  const std::string a = files() + "a\r\n";
  struct Case {
    const char* name;
    std::size_t room;  // bytes the old side may hold
    bool orderSafe;
    std::vector<Entry> rows;
    std::set<std::string> after;  // the files then
  };
  const Case cases[] = {
      {"no room at all", 0, false, {renamed("a", "a2"), renamed("b", "b2"), renamed("c", "c2")}, {"a", "b", "c", "z2"}},
      {"room for one line", a.size(), false, {renamed("a", "a2"), renamed("b", "b2"), renamed("c", "c2")},
       {"a2", "b", "c", "z2"}},
      {"a swap without room", 0, true, {renamed("a", "b"), renamed("b", "a")}, {"a", "b", "c", "z2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs.remove(kProgramFolder);
    fs.addFolder(files());
    for (const char* name : {"a", "b", "c", "z2"}) write(std::string("files/") + name, name);
    // The record of an earlier run: z was renamed z2.
    write("~tmp_old.txt", files() + "z\r\n");
    write("~tmp_new.txt", files() + "z2\r\n");
    fs.failWhenFull(kProgramFolder + "~tmp_old.next.txt", kNoSpace, c.room);
    ui.setOption(Option::OrderSafeRename, c.orderSafe);
    ui.setOption(Option::ConfigConfilmNameEdit, true);
    setEntries(c.rows);
    moveAttempts = 0;
    ui.statuses.clear();
    try {
      ExecuteRename(workspace);
      FAIL() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), "Undoファイルに記録する領域を確保できないため、ファイル名の変更を中止しました (" +
                                               fs.errorText(kNoSpace) + ")");
    }
    EXPECT_EQ(filesPresent(), c.after);
    const bool moved = c.room > 0;
    EXPECT_EQ(moveAttempts, moved ? 1 : 0);
    // Stopped before the first move, the run shows no row as in progress.
    if (!moved) {
      EXPECT_EQ(ui.statuses, std::vector<std::string>{});
    }
    EXPECT_EQ(undoOld(), moved ? a : files() + "z\r\n");
    EXPECT_EQ(undoNew(), moved ? files() + "a2\r\n" : files() + "z2\r\n");
    fs.failWhenFull(kProgramFolder + "~tmp_old.next.txt", 0, MemoryFileSystem::kWholeFile);

    // F8 loads the moves the record holds: this run's one, or the earlier run's.
    LoadUndoFiles(workspace);
    ASSERT_EQ(entries.entryCount(), 1);
    EXPECT_EQ(std::string(entries.cell(FILE_NAME, 1)), moved ? "a2" : "z2");
    EXPECT_EQ(std::string(entries.cell(FILE_NAME_AFTER, 1)), moved ? "a" : "z");
  }
}

// A run killed after its first move but before it put its record in place left the record
// under the temporary names: it is the latest record, so the next run puts it in place, as the
// killed run would have, and the earlier one goes into the history.
TEST_F(RenameRunTest, ARecordLeftUnderTheTemporaryNamesIsPutInPlace) {
  write("files/a", "a");
  fillUndoFiles();
  write("~tmp_old.next.txt", "/killed/old\r\n");
  write("~tmp_new.next.txt", "/killed/new\r\n");
  setEntries({renamed("a", "a")});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(undoOld(), "/killed/old\r\n");
  EXPECT_EQ(undoNew(), "/killed/new\r\n");
  const std::vector<UndoRecord> kept = listUndoHistory(workspace);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(fs.contents(kept[0].oldPath), "earlier old\r\n");
  EXPECT_EQ(fs.contents(kept[0].newPath), "earlier new\r\n");
  EXPECT_EQ(programFiles(), (std::set<std::string>{"files", "undo", "~tmp_new.txt", "~tmp_old.txt"}));
}

// The first move puts the new record in place and keeps the one it replaces in the history
// folder; the run ends by syncing both files and the program folder, once.
TEST_F(RenameRunTest, TheFirstMoveKeepsTheLastRecordInTheHistory) {
  write("files/a", "a");
  write("files/b", "b");
  fillUndoFiles();
  setEntries({renamed("a", "a2"), renamed("b", "b2")});
  std::vector<std::string> seen;
  beforeEachMove = [&] { seen.push_back(undoOld()); };
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"earlier old\r\n", files() + "a\r\n"}));
  EXPECT_EQ(programFiles(), (std::set<std::string>{"files", "undo", "~tmp_new.txt", "~tmp_old.txt"}));
  const std::set<std::string> kept = fs.pathsUnder(kProgramFolder + "undo");
  ASSERT_EQ(kept.size(), 2u);
  const std::string stamp = kept.begin()->substr(0, kept.begin()->size() - std::string("_new.txt").size());
  EXPECT_EQ(read("undo/" + stamp + "_old.txt"), "earlier old\r\n");
  EXPECT_EQ(read("undo/" + stamp + "_new.txt"), "earlier new\r\n");
  const std::string folder = kProgramFolder.substr(0, kProgramFolder.size() - 1);
  std::multiset<std::string> synced(fs.syncs.begin(), fs.syncs.end());
  EXPECT_EQ(synced, (std::multiset<std::string>{kProgramFolder + "~tmp_old.txt", kProgramFolder + "~tmp_new.txt",
                                                folder, kProgramFolder + "undo"}));
}

// A run whose only moves were those of cycles that could not complete, all moved back, leaves
// the last record in place as it was, the history as it was, and nothing beside them; without
// a last record it leaves none. A run that moved a row besides, or could not move a file of
// such a cycle back, keeps its record.
TEST_F(RenameRunTest, ARunWhoseCyclesAllWentBackKeepsTheLastRecord) {
  struct Case {
    const char* what;
    std::vector<Entry> rows;
    int failures;
    bool keeps;
  };
  const Case cases[] = {
      {"a cycle moved back", {renamed("a", "b"), renamed("b", "c"), renamed("c", "a"), renamed("d", "d")}, 3, true},
      {"a swap and a cycle moved back",
       {renamed("a", "b"), renamed("b", "a"), renamed("c", "d"), renamed("d", "e"), renamed("e", "c")},
       5,
       true},
      {"a cycle moved back and a row moved", {renamed("a", "b"), renamed("b", "a"), renamed("c", "x")}, 2, false},
  };
  for (const Case& c : cases) {
    for (const bool lastRecord : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (lastRecord ? ", after a record" : ", the first record"));
      fs.remove(kProgramFolder);
      for (const char* name : {"a", "b", "c", "d", "e"}) write(std::string("files/") + name, name);
      if (lastRecord) fillUndoFiles();
      ui.setOption(Option::OrderSafeRename, true);
      ui.setOption(Option::ConfigConfilmNameEdit, true);
      setEntries(c.rows);
      // b and d cannot move: the moves of their cycles made before go back.
      fs.beforeMove = [&](const MemoryFileSystem::Move& move) {
        const bool stuck = move.from == files() + "b" || move.from == files() + "d";
        return stuck ? static_cast<int>(std::errc::permission_denied) : 0;
      };
      EXPECT_EQ(ExecuteRename(workspace), c.failures);
      EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_inflight.txt"));
      if (!c.keeps) {
        EXPECT_TRUE(undoNew().ends_with(files() + "x\r\n")) << undoNew();
        EXPECT_EQ(fs.pathsUnder(kProgramFolder + "undo").size(), lastRecord ? 2u : 0u);
        continue;
      }
      EXPECT_EQ(filesPresent(), (std::set<std::string>{"a", "b", "c", "d", "e"}));
      if (lastRecord) {
        EXPECT_EQ(undoOld(), "earlier old\r\n");
        EXPECT_EQ(undoNew(), "earlier new\r\n");
        EXPECT_EQ(programFiles(), (std::set<std::string>{"files", "undo", "~tmp_new.txt", "~tmp_old.txt"}));
      } else {
        EXPECT_EQ(programFiles(), (std::set<std::string>{"files", "undo"}));
      }
      EXPECT_TRUE(fs.pathsUnder(kProgramFolder + "undo").empty());
    }
  }
}

// A file of a cycle that cannot go back (another program took its name) stays under its
// temporary name: the record of the run that holds it stays in place.
TEST_F(RenameRunTest, ACycleThatCannotAllGoBackKeepsItsRecord) {
  setUpASwapAfterARecord();
  fs.beforeMove = [&](const MemoryFileSystem::Move& move) {
    if (move.to != files() + "a") return 0;
    if (!fs.exists(files() + "a")) write("files/a", "outside");
    return static_cast<int>(std::errc::file_exists);
  };
  EXPECT_EQ(ExecuteRename(workspace), 2);
  EXPECT_EQ(filesPresent().size(), 3u);
  EXPECT_TRUE(undoNew().starts_with(files() + ".~tavisto-"));
  EXPECT_EQ(fs.pathsUnder(kProgramFolder + "undo").size(), 2u);
}

// The last record comes back new side first: a kill before its old side follows leaves that
// side in the history, where the next listing or load puts the new side back beside it.
TEST_F(RenameRunTest, ALastRecordHalfPutBackIsWholeInTheHistoryAgain) {
  setUpASwapAfterARecord();
  fs.beforeMove = [&](const MemoryFileSystem::Move& move) {
    const bool stuck = move.from == files() + "b";
    const bool oldSideBack = move.from.starts_with(kProgramFolder + "undo/") && move.to.ends_with("~tmp_old.txt");
    return stuck || oldSideBack ? static_cast<int>(std::errc::io_error) : 0;
  };
  EXPECT_THROW(ExecuteRename(workspace), Error);
  EXPECT_EQ(programFiles(), (std::set<std::string>{"files", "undo", "~tmp_new.txt"}));
  fs.beforeMove = nullptr;
  const std::vector<UndoRecord> kept = listUndoHistory(workspace);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(fs.contents(kept[0].oldPath), "earlier old\r\n");
  EXPECT_EQ(fs.contents(kept[0].newPath), "earlier new\r\n");
  EXPECT_EQ(programFiles(), (std::set<std::string>{"files", "undo"}));
}

TEST_F(RenameRunTest, FoldersMoveWithEditableFolderPaths) {
  ui.setOption(Option::ConfigNoDirEdit, true);
  fs.addFolder(kProgramFolder + "files/dir/inner");
  write("files/dir/inner/x", "x");
  fs.addFolder(kProgramFolder + "files/target");
  write("files/f", "f");
  setEntries({{files(), "dir", files() + "target/", "moved"}, {files(), "f", files() + "target/moved/", "g"}});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(marks(), (std::vector<std::string>{kDone, kDone}));
  EXPECT_EQ(read("files/target/moved/inner/x"), "x");
  EXPECT_EQ(read("files/target/moved/g"), "f");
  EXPECT_EQ(undoOld(), files() + "dir\r\n" + files() + "f\r\n");
  EXPECT_EQ(undoNew(), files() + "target/moved\r\n" + files() + "target/moved/g\r\n");
}

TEST_F(RenameRunTest, WithFixedFoldersTheAfterFolderIsIgnored) {
  write("files/a", "a");
  setEntries({{files(), "a", kProgramFolder + "elsewhere/", "b"}});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"b"}));
}

// The option is read for each row, not once at the start.
// The run's plan reads the folder option once, as the run starts: all rows follow one rule.
TEST_F(RenameRunTest, TheFolderOptionIsReadAsTheRunStarts) {
  fs.addFolder(kProgramFolder + "files/sub");
  write("files/a", "a");
  write("files/b", "b");
  setEntries({renamed("a", "a2"), {files(), "b", files() + "sub/", "b2"}});
  beforeEachMove = [&] { ui.setOption(Option::ConfigNoDirEdit, true); };
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(read("files/b2"), "b");
  ui.setOption(Option::ConfigNoDirEdit, true);
  setEntries({{files(), "b2", files() + "sub/", "b3"}});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(read("files/sub/b3"), "b");
}

// Each success reaches the undo files before the next move starts.
TEST_F(RenameRunTest, TheJournalIsOnDiskBeforeTheNextMove) {
  for (const char* name : {"a", "b", "c"}) write(std::string("files/") + name, name);
  setEntries({renamed("a", "a2"), renamed("b", "b2"), renamed("c", "c2")});
  std::vector<std::string> seen;
  beforeEachMove = [&] { seen.push_back(undoOld() + "|" + undoNew()); };
  EXPECT_EQ(ExecuteRename(workspace), 0);
  const std::string a = files() + "a\r\n", a2 = files() + "a2\r\n", b = files() + "b\r\n", b2 = files() + "b2\r\n";
  EXPECT_EQ(seen, (std::vector<std::string>{"|", a + "|" + a2, a + b + "|" + a2 + b2}));
}

TEST_F(RenameRunTest, AFailedJournalWriteStopsTheRun) {
  for (const char* name : {"a", "b", "c"}) write(std::string("files/") + name, name);
  setEntries({renamed("a", "a2"), renamed("b", "b2"), renamed("c", "c2")});
  fs.failWrites(kProgramFolder + "~tmp_new.next.txt", kNoSpace, 1);
  try {
    ExecuteRename(workspace);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "Undoファイルへの書き込みに失敗しました (" + fs.errorText(kNoSpace) + ")");
  }
  // Row 2 was moved before its journal line failed; row 3 was never tried. The record keeps
  // whole pairs only.
  EXPECT_EQ(marks(), (std::vector<std::string>{kDone, kDone, "old mark"}));
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"a2", "b2", "c"}));
  EXPECT_EQ(undoOld(), files() + "a\r\n");
  EXPECT_EQ(undoNew(), files() + "a2\r\n");
  EXPECT_EQ(ui.status(), "ファイル名変更中... ( 2 )");  // no summary
}

// A run stopped between a move and its record (here by a journal line that cannot be
// written, as a kill would stop it): the move was noted in flight before it was made, so the
// undo brings every file back all the same. A run that ends leaves no note behind.
TEST_F(RenameRunTest, AMoveStoppedBeforeItsRecordIsUndoneAllTheSame) {
  for (const char* name : {"a", "b", "c"}) write(std::string("files/") + name, name);
  setEntries({renamed("a", "a2"), renamed("b", "b2"), renamed("c", "c2")});
  fs.failWrites(kProgramFolder + "~tmp_new.next.txt", kNoSpace, 1);
  EXPECT_THROW(ExecuteRename(workspace), Error);
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"a2", "b2", "c"}));
  EXPECT_EQ(undoNew(), files() + "a2\r\n");
  EXPECT_TRUE(fs.exists(kProgramFolder + "~tmp_inflight.txt"));

  fs.failWrites(kProgramFolder + "~tmp_new.next.txt", 0, std::numeric_limits<int>::max());
  LoadUndoFiles(workspace);
  ASSERT_EQ(entries.entryCount(), 2);
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_inflight.txt"));
}

// LF, CR and byte 26 stand as U+EF0A, U+EF0D and U+EF1A in the journal, and the undo load
// turns them back into the bytes.
TEST_F(RenameRunTest, LineBreaksAndTheEndMarkAreJournalledAsCodePointsAndUndoneExactly) {
  const std::string lf("x\ny"), cr("x\ry"), eof("x\x1ay");
  for (const std::string& odd : {lf, cr, eof}) write("files/" + odd, odd);
  write("files/plain", "plain");
  setEntries({renamed(lf, "z1"), renamed(cr, "z2\t"), renamed(eof, "z3\xff"), renamed("plain", "p\nq\r")});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"z1", "z2\t", "z3\xff", "p\nq\r"}));
  EXPECT_EQ(read("files/p\nq\r"), "plain");
  const std::string f = files();
  EXPECT_EQ(undoOld(), f + "x\xEE\xBC\x8Ay\r\n" + f + "x\xEE\xBC\x8Dy\r\n" + f + "x\xEE\xBC\x9Ay\r\n" + f +
                           "plain\r\n");
  EXPECT_EQ(undoNew(), f + "z1\r\n" + f + "z2\t\r\n" + f + "z3\xff\r\n" + f + "p\xEE\xBC\x8Aq\xEE\xBC\x8D\r\n");

  LoadUndoFiles(workspace);
  ASSERT_EQ(entries.entryCount(), 4);
  EXPECT_EQ(entries.cell(FILE_NAME, 1), "p\nq\r");
  EXPECT_EQ(entries.cell(FILE_NAME_AFTER, 1), "plain");
  EXPECT_EQ(entries.cell(FILE_NAME, 4), "z1");
  EXPECT_EQ(entries.cell(FILE_NAME_AFTER, 4), lf);
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(filesPresent(), (std::set<std::string>{lf, cr, eof, "plain"}));
  for (const std::string& odd : {lf, cr, eof}) EXPECT_EQ(read("files/" + odd), odd);
}

// A path that holds those code points itself would read back as another path: it is never
// moved.
TEST_F(RenameRunTest, PathsTheJournalCannotCarryAreRefused) {
  const std::string lf("x\xEE\xBC\x8Ay"), cr("x\xEE\xBC\x8Dy"), eof("x\xEE\xBC\x9Ay");
  for (const std::string& odd : {lf, cr, eof}) write("files/" + odd, "odd");
  write("files/plain", "plain");
  setEntries({renamed(lf, "z1"), renamed(cr, "z2"), renamed(eof, "z3"), renamed("plain", "p" + lf),
              renamed("plain", "p" + cr), renamed("plain", "p" + eof)});
  EXPECT_EQ(ExecuteRename(workspace), 6);
  EXPECT_EQ(moveAttempts, 0);
  EXPECT_EQ(filesPresent(), (std::set<std::string>{lf, cr, eof, "plain"}));
  EXPECT_EQ(undoOld(), "");
  EXPECT_EQ(undoNew(), "");
}

// On a full disk a line is written whole or not at all, on either side.
TEST_F(RenameRunTest, AFullDiskCutsTheRecordBackToWholeLines) {
  const std::string a = files() + "a\r\n", a2 = files() + "a2\r\n";
  for (const std::string& side : {std::string("~tmp_old.next.txt"), std::string("~tmp_new.next.txt")}) {
    const std::size_t line = side == "~tmp_old.next.txt" ? a.size() : a2.size();
    for (std::size_t room : {std::size_t{0}, std::size_t{3}, line + 5, 2 * line + 1, 2 * line}) {
      SCOPED_TRACE(side + " holds " + std::to_string(room));
      fs.remove(kProgramFolder);
      fs.addFolder(files());
      for (const char* name : {"a", "b", "c"}) write(std::string("files/") + name, name);
      fs.failWhenFull(kProgramFolder + side, kNoSpace, room);
      setEntries({renamed("a", "a2"), renamed("b", "b2"), renamed("c", "c2")});
      EXPECT_THROW(ExecuteRename(workspace), Error);
      const std::size_t pairs = room >= 2 * line ? 2 : room >= line ? 1 : 0;
      if (pairs == 0) {
        // Not a single line: the record never reached its place, and is not lost either.
        EXPECT_EQ(undoOld(), "");
        EXPECT_EQ(read("~tmp_old.next.txt"), "");
        continue;
      }
      EXPECT_EQ(undoOld(), pairs == 1 ? a : a + files() + "b\r\n");
      EXPECT_EQ(undoNew(), pairs == 1 ? a2 : a2 + files() + "b2\r\n");
    }
  }
}

TEST_F(RenameRunTest, TheProgramsOwnFilesAreNeverMoved) {
  const std::string program = kProgramFolder;
  workspace.ownFiles = {program + "tavisto", "/etc/tavisto.ini"};
  const std::vector<std::string> own = {program + "tavisto", "/etc/tavisto.ini", program + "~tmp.txt",
                                        program + "~tmp_old.txt", program + "~tmp_new.txt", program + ".tavisto.lock",
                                        program + "undo/20260101-000000-000_old.txt"};
  for (const std::string& path : own) {
    SCOPED_TRACE(path);
    moveAttempts = 0;
    fs.addFile(path, "mine");
    write("files/x", "x");
    const std::string folder(folderPart(path));
    const std::string name(namePart(path));
    // Neither from an own file, nor onto the name of one.
    setEntries({{folder, name, folder, name + "2"}, {files(), "x", folder, name}});
    ui.setOption(Option::ConfigNoDirEdit, true);
    ui.setOption(Option::ConfigConfilmNameEdit, true);
    EXPECT_EQ(ExecuteRename(workspace), 2);
    EXPECT_EQ(marks(), (std::vector<std::string>{kFailed, kFailed}));
    EXPECT_EQ(moveAttempts, 0);
    EXPECT_EQ(fs.contents(path), "mine");
    EXPECT_EQ(read("files/x"), "x");
    fs.remove(path);
  }
  // The history folder itself and the names the next record is written under are ours too;
  // names that only begin like them are not.
  for (const char* name : {"undo", "undo/", "~tmp_old.next.txt", "~tmp_new.next.txt"}) {
    EXPECT_TRUE(workspace.isOwnFile(program + name)) << name;
  }
  for (const char* name : {"undone", "tavisto2", "~tmp.txt.bak", "files/~tmp.txt"}) {
    EXPECT_FALSE(workspace.isOwnFile(program + name)) << name;
  }
}

TEST_F(RenameRunTest, NamesWithTabsAndBlanksAreJournalledWhole) {
  write("files/a", "a");
  setEntries({renamed("a", " tab\there ")});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(undoNew(), files() + " tab\there \r\n");
}

}  // namespace
}  // namespace tavisto
