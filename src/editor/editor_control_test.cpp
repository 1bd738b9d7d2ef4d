/*
 * Drives whole editor cycles with small shell scripts as editors and checks what reaches the
 * names, the disk, the status line and the host. A test sets the entries and the editor path, then
 * calls RunEditorCycle, which blocks until the editor ends or the wait is stopped. Whatever has to
 * happen during that wait, such as F7, a changed option or a second cycle, is done from the onPoll
 * callback. The callbacks, the control and the checks share one workspace, so its run-state word
 * shows how a wait ended.
 */
#include "editor/editor_control.h"

#include <errno.h>
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/error.h"
#include "editor/testing/editor_cycle_fixture.h"
#include "platform/system_error.h"

namespace tavisto {
namespace {

using Strings = std::vector<std::string>;

const std::string kStarting = "エディタを起動中...";
const std::string kStartFailed = "エディタの起動に失敗しました";
const std::string kWaiting = "エディタの終了を待機中...";
// The F7 text below begins with this one, so the tests compare the whole status: equality tells a
// read-back after the editor's end from one that stopped the wait.
const std::string kReceived = "エディタからデータを受け取りました";
const std::string kTaken = "エディタからデータを受け取りました(エディタの終了待ちを中止)";
const std::string kLineCountCancelled = "処理中断 ( 行数違いに対する、ユーザによる中断 )";

class EditorCycle : public EditorCycleFixture {};

TEST_F(EditorCycle, StartsTheEditorWithItsWordsAndTheEditFileLastThenReadsBack) {
  setEntries({"a", "b"});
  // The script writes each argument in brackets on a line of its own, so an empty argument or one
  // with a space stays visible. Its sed then turns the line b into d, which proves that the
  // read-back takes the edited file.
  std::string editor = script("my editor",
                              "for a; do printf '[%s]\\n' \"$a\"; done > \"$0.args\"\n"
                              "sed -i 's/^b/d/' \"$f\"\n");
  // The single quotes keep the space in "my editor" within one word, and the trailing '' must
  // arrive as an empty argument, recorded as [].
  host.editorPath = "'" + editor + "' --flag \"two words\" ''";
  // A stop left over from an earlier cycle: unless the cycle set rsNormal before its wait, this
  // value would end the wait without a read-back.
  workspace.runState = rsStopWait;

  control.RunEditorCycle();

  EXPECT_EQ(program.read("my editor.args"), "[--flag]\n[two words]\n[]\n[" + program / "~tmp.txt" + "]\n");
  EXPECT_EQ(afterNames(), (Strings{"a", "d"}));
  ASSERT_GE(ui.statuses.size(), 2u);
  EXPECT_EQ(ui.statuses[0], kStarting);
  EXPECT_EQ(ui.statuses[1], kWaiting);
  EXPECT_EQ(ui.status(), kReceived);
  EXPECT_EQ(host.historyUpdates, 1);
  EXPECT_EQ(workspace.runState, rsNormal) << "the wait begins with rsNormal";
  EXPECT_EQ(control.editorWindow(), 0u) << "no display, no window";
  EXPECT_TRUE(data.exists("b")) << "no rename without ConfigAfterQuitJustChange";
  EXPECT_TRUE(host.closeRunStates.empty());
}

TEST_F(EditorCycle, NothingOfTheEditorPathOrTheEditFilePathGoesThroughAShell) {
  setEntries({"a"});
  std::string recorder = script("rec", "for a; do printf '[%s]\\n' \"$a\"; done > \"$0.args\"\n");
  // Each command in the cases would create this file if a shell ran it, so its absence is the
  // proof that none did.
  const std::string pwned = program / "pwned";
  struct Case {
    std::string editorPath;
    bool starts;
    std::string arguments;  // before the edit file
  };
  // Only a space separates words here. In the first case ";touch" is glued to the recorder's path,
  // which names a program that does not exist, so the start fails; with a space before it,
  // ";touch" is an ordinary argument and the recorder starts.
  const Case cases[] = {
      {recorder + ";touch " + pwned, false, ""},
      {recorder + " ;touch " + pwned, true, "[;touch]\n[" + pwned + "]\n"},
      {recorder + " $(touch " + pwned + ")", true, "[$(touch]\n[" + pwned + ")]\n"},
      {recorder + " `touch " + pwned + "`", true, "[`touch]\n[" + pwned + "`]\n"},
      {recorder + " | touch " + pwned, true, "[|]\n[touch]\n[" + pwned + "]\n"},
      {recorder + " && touch " + pwned + " #", true, "[&&]\n[touch]\n[" + pwned + "]\n[#]\n"},
      {recorder + " $HOME *", true, "[$HOME]\n[*]\n"},
  };
  for (const auto& c : cases) {
    // Removes the previous case's record, so that what is read below can only come from this
    // case's editor.
    std::remove((recorder + ".args").c_str());
    host.editorPath = c.editorPath;
    if (c.starts) {
      control.RunEditorCycle();
      EXPECT_EQ(program.read("rec.args"), c.arguments + "[" + program / "~tmp.txt" + "]\n") << c.editorPath;
    } else {
      EXPECT_THROW(control.RunEditorCycle(), Error) << c.editorPath;
    }
    EXPECT_FALSE(program.exists("pwned")) << c.editorPath;
  }

  // A program folder full of what a shell would act on reaches the editor as one argument.
  const std::string oddFolder = program.path() + "a b;$(touch " + pwned + ")'\"`x`/";
  // The name holds pwned, a full path with slashes of its own, so this is a chain of nested
  // folders rather than a single one.
  program.makeFolder("a b;$(touch " + pwned + ")'\"`x`");
  Workspace oddWorkspace{entries, ui, fileSystem, oddFolder};
  EditorControl oddControl(oddWorkspace, host);
  // The cycle reads this file back once the recorder ends, so it has to exist in the odd folder
  // too; its one line matches the one entry.
  std::ofstream(oddFolder + "~tmp.txt") << "a\r\n";
  host.editorPath = recorder;
  oddControl.RunEditorCycle();
  EXPECT_EQ(program.read("rec.args"), "[" + oddFolder + "~tmp.txt]\n");
  EXPECT_FALSE(program.exists("pwned"));
}

TEST_F(EditorCycle, AFailedStartShowsItsTextRaisesItsErrorAndChangesNothing) {
  setEntries({"a"});
  program.write("plain", "#!/bin/sh\n");
  struct Case {
    std::string editorPath;
    int error;
  };
  // The errors come from different places. A missing or non-executable program fails in the start
  // itself, while the open quote yields no word list, for which the cycle chooses EINVAL without
  // trying to start anything.
  const Case cases[] = {
      {program / "missing", ENOENT},
      {program / "plain", EACCES},
      {"tavisto-no-such-editor --flag", ENOENT},
      {"'" + program / "plain", EINVAL},
      {"", ENOENT},
      {"  ", ENOENT},
  };
  for (const auto& c : cases) {
    ui.statuses.clear();
    // Set to something other than rsNormal so that the check below can show that a failed start
    // raises before the cycle touches the run state.
    workspace.runState = rsStopWait;
    host.editorPath = c.editorPath;
    try {
      control.RunEditorCycle();
      ADD_FAILURE() << "no error for " << c.editorPath;
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), kStartFailed + " (" + systemErrorText(c.error) + ")")
          << c.editorPath;
    }
    EXPECT_EQ(ui.statuses, (Strings{kStarting, kStartFailed})) << c.editorPath;
    EXPECT_EQ(workspace.runState, rsStopWait) << c.editorPath;
  }
  EXPECT_EQ(host.historyUpdates, 0);
  // The error is raised before the readiness wait, so no events are handled, and the history
  // update, which follows a successful start, is not reached either.
  EXPECT_EQ(ui.processEventsCalls, 0);
  EXPECT_EQ(afterNames(), (Strings{""}));
}

TEST_F(EditorCycle, AnEditorThatEndsAtOnceIsReadBackAsWritten) {
  setEntries({"a", "b", "c"});
  host.editorPath = script("quick", "exit 0\n");
  control.RunEditorCycle();
  EXPECT_EQ(afterNames(), (Strings{"a", "b", "c"}));
  EXPECT_EQ(ui.status(), kReceived);
}

TEST_F(EditorCycle, F7DuringTheWaitReadsBackAtOnceAndTheWaitEndsAtTheNextPoll) {
  setEntries({"a", "b"});
  // Both options are on so that a stopped wait which still went through the after-exit steps would
  // show itself by a rename run or a close.
  ui.setOption(Option::ConfigAfterQuitJustChange, true);
  ui.setOption(Option::ConfigExRunQuit, true);
  StoppableEditor editor = stoppableEditor("slow", "s/^/late-/");
  host.editorPath = editor.path;
  onPoll = [&] {
    if (polls > 1) return;
    writeEditFile("x\r\ny\r\n");
    control.GetDataFromEditorClick();
    EXPECT_EQ(afterNames(), (Strings{"x", "y"})) << "read back at once";
    // A second read-back would take this.
    writeEditFile("p\r\nq\r\n");
  };

  control.RunEditorCycle();

  // F7 sets rsStopWait inside the first poll; the loop then finds the editor still running, reads
  // the word and returns before a second poll.
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(afterNames(), (Strings{"x", "y"}));
  EXPECT_EQ(ui.status(), kTaken);
  EXPECT_EQ(workspace.runState, rsStopWait);
  EXPECT_TRUE(ui.questions.empty()) << "no rename run";
  EXPECT_TRUE(host.closeRunStates.empty());

  // The editor runs on, no longer awaited; once it ends it is reaped, not left a zombie.
  int pid = editor.pid();
  EXPECT_TRUE(isRunning(pid));
  editor.stop(false);
  EXPECT_TRUE(waitUntilGone(pid)) << "state " << processState(pid);
  // The editor's own edit lands on p and q, the lines written after F7, yet the names stay x and y
  // because nobody reads the file again.
  EXPECT_EQ(program.read("~tmp.txt"), "late-p\r\nlate-q\r\n");
}

TEST_F(EditorCycle, F7AndTheEditorEndingBeforeTheNextPollStillRunTheAfterExitSequence) {
  setEntries({"a", "b"});
  ui.setOption(Option::ConfigAfterQuitJustChange, true);
  StoppableEditor editor = stoppableEditor("slow", "s/^/new-/");
  host.editorPath = editor.path;
  // Later events come from the read-back and the rename run.
  onPoll = [&] {
    if (polls > 1) return;
    control.GetDataFromEditorClick();
    EXPECT_EQ(afterNames(), (Strings{"a", "b"}));
    // The editor has to be gone when this poll returns. The loop checks for the end before it
    // reads the run state, so the end wins over the rsStopWait that F7 has just set.
    editor.stop();
  };

  control.RunEditorCycle();

  EXPECT_EQ(afterNames(), (Strings{"new-a", "new-b"}));
  EXPECT_TRUE(data.exists("new-a"));
  EXPECT_TRUE(data.exists("new-b"));
  EXPECT_FALSE(data.exists("a"));
}

TEST_F(EditorCycle, F7WhoseReadBackFailsNeitherStopsTheWaitNorShowsItsText) {
  setEntries({"a"});
  StoppableEditor editor = stoppableEditor("slow", "s/^/new-/");
  host.editorPath = editor.path;
  onPoll = [&] {
    if (polls == 1) {
      // Without the edit file the read-back raises, and F7 sets the run state and its status text
      // only after the read-back. The file is written again below because the editor and the final
      // read-back need it.
      std::remove((program / "~tmp.txt").c_str());
      ui.statuses.clear();
      EXPECT_THROW(control.GetDataFromEditorClick(), Error);
      EXPECT_EQ(workspace.runState, rsNormal);
      EXPECT_TRUE(ui.statuses.empty());
      writeEditFile("b\r\n");
      return;
    }
    if (polls == 2) editor.stop();
  };

  control.RunEditorCycle();

  EXPECT_EQ(afterNames(), (Strings{"new-b"})) << "the wait went on after the failed F7";
}

TEST_F(EditorCycle, ACancelledLineCountWarningEndsTheCycle) {
  setEntries({"a", "b"});
  ui.setOption(Option::ConfigAfterQuitJustChange, true);
  ui.setOption(Option::ConfigExRunQuit, true);
  ui.answers = {false};
  // Two entries but one line left: sed makes "new-a" of the first and deletes the second. The
  // false answer above declines the resulting question, and the cycle goes no further.
  host.editorPath = sedEditor("ed", "1s/^/new-/;2d");

  control.RunEditorCycle();

  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].caption, "行数違い警告");
  EXPECT_EQ(ui.status(), kLineCountCancelled);
  EXPECT_EQ(afterNames()[0], "new-a") << "what was read stays";
  EXPECT_TRUE(data.exists("a")) << "no rename run";
  EXPECT_TRUE(host.closeRunStates.empty()) << "no automatic quit";
}

TEST_F(EditorCycle, TheAutomaticQuitFollowsItsTable) {
  struct Case {
    const char* name;
    bool justChange;
    bool exRunQuit;
    bool renameFails;
    bool confirmRunQuitError;
    bool renames;
    bool closes;
  };
  // The window closes only when both the change and the quit option are on and no failure is held
  // back by the confirmation option. The last two rows differ in that option alone: one failed
  // rename closes without it and stays open with it.
  const Case cases[] = {
      {"no automatic change", false, true, false, false, false, false},
      {"quit off", true, false, false, false, true, false},
      {"quit off, a failure", true, false, true, true, true, false},
      {"no failure", true, true, false, true, true, true},
      {"a failure, no confirmation", true, true, true, false, true, true},
      {"a failure, confirmation", true, true, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases have renamed files here, and a leftover new-b would make a case without a
    // rename run look as if it had one.
    std::filesystem::remove_all(data.path());
    std::filesystem::create_directory(data.path());
    setEntries({"a", "b"});
    // b moves to new-b; with a failure, a cannot move onto a file that exists.
    if (c.renameFails) data.write("new-a", "taken");
    host.editorPath = sedEditor("ed", c.renameFails ? "s/^/new-/" : "2s/^/new-/");
    host.closeRunStates.clear();
    ui.questions.clear();
    ui.options = {};
    ui.setOption(Option::ConfigAfterQuitJustChange, c.justChange);
    ui.setOption(Option::ConfigExRunQuit, c.exRunQuit);
    ui.setOption(Option::ConfigConfilmRunQuitError, c.confirmRunQuitError);
    // Whatever the word was, the automatic quit closes with rsNormal.
    onPoll = [&] { workspace.runState = rsNoSave; };

    // The rsNoSave set at the polls does not stop the wait, since only values above it do.
    control.RunEditorCycle();

    EXPECT_EQ(data.exists("new-b"), c.renames);
    EXPECT_EQ(data.read("new-a"), c.renameFails ? "taken" : "");
    EXPECT_EQ(host.closeRunStates.size(), c.closes ? 1u : 0u);
    if (c.closes && !host.closeRunStates.empty()) {
      EXPECT_EQ(host.closeRunStates[0], rsNormal);
      EXPECT_EQ(workspace.runState, rsClosing);
    }
  }
}

TEST_F(EditorCycle, OptionsAreReadAfterTheEditorHasEnded) {
  // Both options are still off when the cycle starts and are switched on during the wait, so
  // reading them at the start would leave out the rename and the close.
  setEntries({"a"});
  StoppableEditor editor = stoppableEditor("slow", "s/^/new-/");
  host.editorPath = editor.path;
  onPoll = [&] {
    if (polls > 1) return;
    ui.setOption(Option::ConfigAfterQuitJustChange, true);
    ui.setOption(Option::ConfigExRunQuit, true);
    editor.stop();
  };

  control.RunEditorCycle();

  EXPECT_TRUE(data.exists("new-a"));
  EXPECT_EQ(host.closeRunStates, (std::vector<int>{rsNormal}));
}

TEST_F(EditorCycle, ACycleNestedInTheWaitRunsWholeAndTheOuterWaitGoesOnWithItsEditor) {
  setEntries({"a", "b"});
  StoppableEditor outer = stoppableEditor("outer", "s/^/outer-/");
  std::string inner = sedEditor("inner", "s/^/inner-/");
  host.editorPath = outer.path;
  onPoll = [&] {
    if (polls == 1) {
      // A drop during the wait: a whole second cycle with another editor.
      host.editorPath = inner;
      // The inner cycle sets the shared run state to rsNormal and ends normally, so the outer loop
      // finds no stop and keeps polling its own ChildProcess.
      control.RunEditorCycle();
      EXPECT_EQ(afterNames(), (Strings{"inner-a", "inner-b"}));
      EXPECT_EQ(workspace.runState, rsNormal);
      return;
    }
    if (polls > 2) return;  // the read-back's events
    // The outer wait still polls its own editor, which still runs.
    EXPECT_TRUE(isRunning(outer.pid()));
    outer.stop();
  };

  control.RunEditorCycle();

  EXPECT_GE(polls, 2);
  EXPECT_EQ(host.historyUpdates, 2);
  // The names show the order of the edits: a becomes inner-a in the nested cycle, then
  // outer-inner-a when the outer editor is told to finish.
  EXPECT_EQ(afterNames(), (Strings{"outer-inner-a", "outer-inner-b"}))
      << "the outer cycle reads the edit file as it then stands";
}

TEST_F(EditorCycle, ANestedWaitStoppedByF7StopsTheOuterWaitToo) {
  setEntries({"a"});
  StoppableEditor outer = stoppableEditor("outer", "s/^/outer-/");
  StoppableEditor inner = stoppableEditor("inner", "s/^/inner-/");
  host.editorPath = outer.path;
  int innerPolls = 0;
  onPoll = [&] {
    host.editorPath = inner.path;
    control.RunEditorCycle();
  };
  onNestedPoll = [&] {
    // F7 leaves rsStopWait in the one run-state word that both waits read. The inner cycle returns
    // without resetting it, so the outer loop stops on it as well.
    if (++innerPolls == 1) control.GetDataFromEditorClick();
  };

  control.RunEditorCycle();

  EXPECT_EQ(polls, 1) << "the outer wait stopped at its next poll";
  EXPECT_EQ(afterNames(), (Strings{"a"})) << "only F7 read back";
  EXPECT_EQ(workspace.runState, rsStopWait);
  // Neither wait saw its editor end, so both still run here; they are ended by hand and must then
  // be reaped although their cycles have returned.
  outer.stop(false);
  inner.stop(false);
  EXPECT_TRUE(waitUntilGone(outer.pid()));
  EXPECT_TRUE(waitUntilGone(inner.pid()));
}

}  // namespace
}  // namespace tavisto
