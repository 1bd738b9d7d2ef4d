/*
 * Runs a Session against a fake window and real files in a temporary folder, with small shell
 * scripts in place of the editor. A test typically ticks options or writes files, gives a command,
 * then reads the outcome from what the fake recorded, from the list's cells and from the disk.
 * Commands given while no step runs finish before they return. Held-back commands and drops need
 * the event loop, so their tests wait with settleUntil.
 */
#include "app/session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <new>

#include "app/entry_table_model.h"
#include "app/testing/fake_session_window.h"
#include "core/error.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

constexpr const char* kFileErrorStart = "ファイルの操作に失敗しました (";

/// A session over a temporary program folder with a fake window; no real window anywhere.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest() : session(folder.path()) { session.setWindow(&view); }

  // The script gets the edit file's path as its first argument. Its owner needs the execute
  // permission, as the editor cycle starts it as a program.
  std::string writeEditor(const std::string& body) {
    folder.write("editor.sh", "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(folder / "editor.sh", std::filesystem::perms::owner_all);
    return folder / "editor.sh";
  }

  // Handles events until the condition holds or five seconds have passed. The condition is read
  // once more at the end, so one that comes true in the last round still counts.
  template <typename Condition>
  bool settleUntil(Condition condition) {
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
  }

  // The order matters: the session is built from the folder's path and keeps a pointer to the
  // view, so both are declared before it and die after it.
  TempFolder folder;
  FakeSessionWindow view;
  Session session;
};

TEST_F(SessionTest, StartsWithTheColumnTitlesAndOneNumberedRow) {
  EXPECT_EQ(session.entries().cell(DIR_PATH, 0), "フォルダパス");
  EXPECT_EQ(session.entries().cell(EDIT_STATE, 0), "変更結果");
  EXPECT_EQ(session.model().headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
  // The list counts its title row 0, the model does not: 2 rows there are 1 row here.
  EXPECT_EQ(session.entries().rowCount(), 2);
  EXPECT_EQ(session.model().rowCount(), 1);
}

TEST_F(SessionTest, CommandsWaitForARunningStepAndShowTheirErrors) {
  session.workspace().stepsRunning = 1;  // as while a long list loads
  session.loadUndo();
  // No rename run is under way, only a step, so this waits like the other two instead of being
  // dropped.
  session.rename();
  session.takeDataFromEditor();
  QCoreApplication::processEvents();
  EXPECT_TRUE(view.errors.empty());
  EXPECT_TRUE(view.questions.empty());
  session.workspace().stepsRunning = 0;
  // loadUndo and takeDataFromEditor each end in an error, rename in a question. Each held-back
  // command looks again by timer, so events must be handled before any of them runs.
  ASSERT_TRUE(settleUntil([&] { return view.errors.size() == 2 && view.questions.size() == 1; }));
  // No undo files and no edit file yet; the rename run asked first, as its option is off.
  EXPECT_EQ(view.errors[0], "Undoファイルはまだありません (ファイル名を変更すると作られます)");
  EXPECT_EQ(view.errors[1].rfind(kFileErrorStart, 0), 0u) << view.errors[1];
  EXPECT_EQ(view.questions[0], "ファイル名更新確認|ファイル名を一括更新します。よろしいですか?");
}

TEST_F(SessionTest, AGuardedCommandShowsErrorsAndMemoryExhaustionInTheErrorBox) {
  session.guarded([] { throw Error("壊れました"); });
  session.guarded([] { throw std::bad_alloc(); });
  session.guarded([] {});
  EXPECT_EQ(view.errors, (std::vector<std::string>{"壊れました", "メモリが不足しています"}));
}

TEST_F(SessionTest, OptionsAndTheEditorPathAreReadFromTheWindowWhenNeeded) {
  UserInterface& ui = session.workspace().ui;
  EXPECT_FALSE(ui.option(Option::ConfigNoDirEdit));
  view.tick(Option::ConfigNoDirEdit);
  EXPECT_TRUE(ui.option(Option::ConfigNoDirEdit));
  view.editor = "vi";
  EXPECT_EQ(session.window().currentEditorPath(), "vi");

  // Without a window nothing is ticked and every question is answered Cancel.
  session.setWindow(nullptr);
  // Fetched anew, because setWindow points the workspace at another object.
  UserInterface& none = session.workspace().ui;
  EXPECT_FALSE(none.option(Option::ConfigNoDirEdit));
  // The preselected button has no say here: even with Ok as the default the answer is Cancel.
  EXPECT_FALSE(none.askOkCancel("?", "?", DefaultAnswer::Ok));
  EXPECT_EQ(session.window().currentEditorPath(), "");
}

TEST_F(SessionTest, ADropRunsTheEditingCycleOnceTheDropHasReturned) {
  // The lines of the edit file end in CR LF, so the suffix goes in before the CR: a.txt becomes
  // a.txt_x. Appending at the plain line end would put it behind the CR.
  view.editor = writeEditor("sed -i 's/\\r$/_x\\r/' \"$1\"");
  view.tick(Option::ConfigAfterQuitJustChange);
  view.tick(Option::ConfigConfilmNameEdit);
  folder.makeFolder("files");
  folder.write("files/a.txt", "a");
  session.dropPaths({folder / "files/a.txt"});
  // dropPaths only queues the cycle, so before any event is handled the first row is still empty.
  EXPECT_EQ(session.entries().cell(FILE_NAME, 1), "") << "the cycle must not run inside the drop";
  ASSERT_TRUE(settleUntil([&] { return folder.exists("files/a.txt_x"); }));
  EXPECT_EQ(folder.read("files/a.txt_x"), "a");
  EXPECT_EQ(session.entries().cell(EDIT_STATE, 1), "  ○");
  EXPECT_EQ(view.historyUpdates, 1);
  EXPECT_EQ(view.closes, 0);
  EXPECT_TRUE(view.errors.empty());
}

TEST_F(SessionTest, TheAutomaticQuitClosesTheWindowInTheNormalState) {
  // This editor leaves the edit file as it was; the automatic quit must close the window even so.
  view.editor = writeEditor("exit 0");
  view.tick(Option::ConfigAfterQuitJustChange);
  view.tick(Option::ConfigConfilmNameEdit);
  view.tick(Option::ConfigExRunQuit);
  int stateAtClose = -1;
  view.onClose = [&] { stateAtClose = session.runState(); };
  folder.write("a.txt", "a");
  session.runCommandLineCycle({folder / "a.txt"});
  EXPECT_EQ(view.closes, 1);
  EXPECT_EQ(stateAtClose, rsNormal);

  // An error of the close handling passes to the cycle's caller.
  view.onClose = [] { throw Error("保存できません"); };
  // The command-line cycle does not go through guarded(), so its error reaches the caller and not
  // the error box.
  EXPECT_THROW(session.runCommandLineCycle({folder / "a.txt"}), Error);
}

TEST_F(SessionTest, TheUndoOfRelativePathsWorksFromAnotherCurrentFolder) {
  view.editor = writeEditor("sed -i 's/\\r$/_new\\r/' \"$1\"");
  view.tick(Option::ConfigAfterQuitJustChange);
  view.tick(Option::ConfigConfilmNameEdit);
  folder.makeFolder("a/sub");
  folder.makeFolder("elsewhere/sub");
  folder.write("a/sub/x", "mine");
  // A decoy: an undo that took sub/x_new relative to the later current folder would rename this
  // file instead.
  folder.write("elsewhere/sub/x_new", "not mine");
  session.workspace().currentFolder = folder / "a";
  session.runCommandLineCycle({"sub/x"});
  ASSERT_EQ(folder.read("a/sub/x_new"), "mine");
  // The undo files hold absolute paths although the cycle was given a relative one; this is what
  // makes the undo independent of the current folder.
  EXPECT_EQ(folder.read("~tmp_old.txt"), folder / "a/sub/x\r\n");
  EXPECT_EQ(folder.read("~tmp_new.txt"), folder / "a/sub/x_new\r\n");

  session.workspace().currentFolder = folder / "elsewhere";
  // With no step running both commands run at once and in this order, so the list is loaded before
  // the rename starts.
  session.loadUndo();
  session.rename();
  EXPECT_EQ(folder.read("a/sub/x"), "mine");
  EXPECT_FALSE(folder.exists("a/sub/x_new"));
  EXPECT_EQ(folder.read("elsewhere/sub/x_new"), "not mine");
  EXPECT_FALSE(folder.exists("elsewhere/sub/x"));
  EXPECT_TRUE(view.errors.empty());
}

// The history command offers the kept records newest first, loads only the chosen one, and
// says so when there is none; a record that cannot be paired is offered with its reason.
TEST_F(SessionTest, TheHistoryCommandOffersTheKeptRecordsAndLoadsTheChosenOne) {
  session.loadUndoHistory();
  EXPECT_EQ(view.lastStatus(), "以前のアンドゥファイルはありません");
  EXPECT_TRUE(view.offeredUndoRecords.empty());

  folder.makeFolder("undo");
  // Three records: the first has two full pairs, the second one old line and no new one, the third
  // lacks its new file and so is not offered.
  folder.write("undo/20260101-000000-000_old.txt", folder / "a\r\n" + folder / "b\r\n");
  folder.write("undo/20260101-000000-000_new.txt", folder / "a2\r\n" + folder / "b2\r\n");
  folder.write("undo/20260102-000000-000_old.txt", folder / "c\r\n");
  folder.write("undo/20260102-000000-000_new.txt", "");
  folder.write("undo/20260103-000000-000_old.txt", "a half-kept record");
  // A marker that would be overwritten if a cancelled choice loaded anything.
  session.entries().setCell(FILE_NAME, 1, "kept");

  view.undoChoice = -1;  // the user cancels
  session.loadUndoHistory();
  ASSERT_EQ(view.offeredUndoRecords.size(), 2u);
  EXPECT_EQ(view.offeredUndoRecords[0].record.stamp, "20260102-000000-000");
  EXPECT_EQ(view.offeredUndoRecords[0].summary.moves, 0);  // one old line more: a run stopped
  EXPECT_EQ(view.offeredUndoRecords[1].summary.moves, 2);
  EXPECT_EQ(view.offeredUndoRecords[1].summary.firstNames, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(session.entries().cell(FILE_NAME, 1), "kept");

  // Newest first, index 1 is the older record, the one with two pairs.
  view.undoChoice = 1;
  session.loadUndoHistory();
  EXPECT_EQ(session.entries().entryCount(), 2);
  // Loading turns the record round: the new names become the current ones and the old names the
  // targets. The last pair comes first, so row 1 reads b2 to b.
  EXPECT_EQ(session.entries().cell(FILE_NAME, 1), "b2");
  EXPECT_EQ(session.entries().cell(FILE_NAME_AFTER, 1), "b");
  EXPECT_TRUE(view.errors.empty());

  // One surplus old line was accepted above as a stopped run; 2 against 0 is a mismatch, offered
  // with its reason and refused when chosen.
  folder.write("undo/20260102-000000-000_old.txt", "/x\r\n/y\r\n");  // two old lines more: refused
  view.undoChoice = 0;
  session.loadUndoHistory();
  EXPECT_EQ(view.offeredUndoRecords[0].summary.error, "Undoファイルの行数が合いません (20260102-000000-000_old.txt: 2行, 20260102-000000-000_new.txt: 0行)");
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0], view.offeredUndoRecords[0].summary.error);
  // The refused record leaves the list from the previous load in place.
  EXPECT_EQ(session.entries().cell(FILE_NAME, 1), "b2");
}

}  // namespace
}  // namespace tavisto
