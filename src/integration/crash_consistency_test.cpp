// The real program killed with SIGKILL in the middle of its rename run: the journal must list
// every move that was done (at most the one in flight missing), no file may be lost or
// doubled, and an undo load and run must bring every journalled file back. The same for an
// undo run killed half-way: the record it replaced is kept, and loading that one from the
// history brings every file back; and for a run killed before the next one: loading it from
// the history brings back the move it was killed in. Then the real program refusing a run
// before its first move: undo files it could not move into the history, and a disk with no
// room for the first move's record.
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <linux/fs.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>

#include "core/entry_list.h"
#include "core/rename_run.h"
#include "core/undo_files.h"
#include "core/undo_history.h"
#include "core/workspace.h"
#include "platform/real_file_system.h"
#include "platform/testing/file_flags.h"
#include "platform/testing/small_tmpfs.h"
#include "testing/recording_user_interface.h"
#include "testing/temp_folder.h"

namespace tavisto {
namespace {

constexpr int kFiles = 5000;

std::vector<std::string> journalLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;  // a line cut short by the kill has no line break and is not counted
}

// The core on the real disk over the program folder, as the window's F8 and F5 run it,
// without the confirmation.
struct CoreOnDisk {
  explicit CoreOnDisk(const TempFolder& folder) : workspace{entries, ui, fs, folder.path()} {
    ui.setOption(Option::ConfigConfilmNameEdit, true);
  }
  EntryList entries;
  RecordingUserInterface ui;
  RealFileSystem fs;
  Workspace workspace;
};

// How much of a journal is written: its bytes before the first NUL, as its room is reserved
// ahead of the lines (in 64 KiB steps, which its size alone would show); -1 while it is missing.
long long writtenSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return -1;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return static_cast<long long>(std::min(bytes.find('\0'), bytes.size()));
}

// Makes the folder a program folder of the real program with files/f0 to f<count - 1>, and
// starts the program on them: the editor (by default one that appends "_x" to every name)
// edits the list, the program renames at once and quits.
void startRenamingFiles(const TempFolder& folder, int count, QProcess& program,
                        const std::string& editor = "sed -i 's/\\r$/_x\\r/' \"$1\"", const std::string& settings = {}) {
  std::filesystem::copy_file(TAVISTO_EXECUTABLE, folder / "tavisto");
  folder.makeFolder("runtime");
  ::chmod((folder / "runtime").c_str(), 0700);
  folder.write("editor.sh", "#!/bin/sh\n" + editor + "\n");
  std::filesystem::permissions(folder / "editor.sh", std::filesystem::perms::owner_all);
  folder.write("tavisto.ini", "[BasicSetting]\nEditorPath_Item0=\"" + (folder / "editor.sh") +
                                  "\"\nInDirectory=1\nAfterQuitJustChange=1\nExRunQuit=1\nConfilmNameEdit=1\n" +
                                  settings);
  folder.makeFolder("files");
  for (int i = 0; i < count; ++i) folder.write("files/f" + std::to_string(i), std::to_string(i));

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder / "runtime"));
  program.setProcessEnvironment(environment);
  program.start(QString::fromStdString(folder / "tavisto"), {QString::fromStdString(folder / "files")});
}

// Starts the program renaming kFiles files in the folder and kills it once a random one of
// them has moved; false when the run ended before.
bool killOnceARandomFileMoved(const TempFolder& folder, QProcess& program, std::mt19937& random) {
  startRenamingFiles(folder, kFiles, program);
  if (!program.waitForStarted(5000)) {
    ADD_FAILURE() << "the program did not start";
    return false;
  }
  const std::string mark = "files/f" + std::to_string(std::uniform_int_distribution<int>(0, kFiles - 1)(random)) + "_x";
  for (int polls = 0; polls < 200000 && program.state() == QProcess::Running && !folder.exists(mark); ++polls) {
    QThread::usleep(50);
  }
  if (program.state() != QProcess::Running) return false;
  ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
  program.waitForFinished(20000);
  return true;
}

// Runs of the program, each in a folder of its own and killed once a random file has moved;
// check gets the folder of each run killed. Four runs, and more while `enough` (when given)
// says the kills have not yet landed where the test needs one, up to sixteen: where a kill
// lands is chance, and a loaded machine shifts it. The number of runs killed.
int forEachKilledRun(unsigned seed, const std::function<void(const TempFolder& folder)>& check,
                     const std::function<bool()>& enough = {}) {
  std::mt19937 random(seed);
  int killed = 0;
  for (int attempt = 0; attempt < 4 || (enough && !enough() && attempt < 16); ++attempt) {
    SCOPED_TRACE(attempt);
    TempFolder folder;
    QProcess program;
    if (!killOnceARandomFileMoved(folder, program, random)) continue;
    ++killed;
    check(folder);
  }
  return killed;
}

// How many of files/f0 to files/f<kFiles - 1> are there with the suffix added to their name.
int filesWithSuffix(const TempFolder& folder, const std::string& suffix) {
  int count = 0;
  for (int i = 0; i < kFiles; ++i) count += folder.exists("files/f" + std::to_string(i) + suffix) ? 1 : 0;
  return count;
}

TEST(CrashConsistencyTest, AKilledRunLeavesAnHonestJournal) {
  std::mt19937 random(20261215);
  int killedDuringTheRun = 0;
  for (int attempt = 0; attempt < 6; ++attempt) {
    TempFolder folder;
    QProcess program;
    startRenamingFiles(folder, kFiles, program);
    ASSERT_TRUE(program.waitForStarted(5000));
    // Kill once the journal has grown past a random point of the run.
    const long long killAt = std::uniform_int_distribution<long long>(1, kFiles * 20)(random);
    const std::string journal = folder / "~tmp_new.txt";
    for (int polls = 0; polls < 200000 && program.state() == QProcess::Running; ++polls) {
      if (writtenSize(journal) >= killAt) {
        ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
        ++killedDuringTheRun;
        break;
      }
      QThread::usleep(100);
    }
    program.waitForFinished(20000);

    const auto olds = journalLines(folder.read("~tmp_old.txt"));
    const auto news = journalLines(folder.read("~tmp_new.txt"));
    const std::size_t pairs = std::min(olds.size(), news.size());
    for (std::size_t i = 0; i < pairs; ++i) {
      EXPECT_FALSE(std::filesystem::exists(olds[i])) << olds[i];
      EXPECT_TRUE(std::filesystem::exists(news[i])) << news[i];
    }
    int moved = 0;
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "files/f" + std::to_string(i);
      const bool atOld = folder.exists(name);
      const bool atNew = folder.exists(name + "_x");
      EXPECT_NE(atOld, atNew) << name << (atOld ? " is at both paths" : " is lost");
      if (atNew) {
        ++moved;
        EXPECT_EQ(folder.read(name + "_x"), std::to_string(i));
      }
    }
    EXPECT_LE(moved - static_cast<int>(pairs), 1) << "moves missing from the journal";
    EXPECT_GE(moved, static_cast<int>(pairs));

    // The undo load and run bring every journalled file back.
    CoreOnDisk core(folder);
    Workspace& workspace = core.workspace;
    if (pairs > 0) {
      LoadUndoFiles(workspace);
      EXPECT_EQ(ExecuteRename(workspace), 0);
      for (std::size_t i = 0; i < pairs; ++i) EXPECT_TRUE(std::filesystem::exists(olds[i])) << olds[i];
    }
  }
  EXPECT_GE(killedDuringTheRun, 3) << "the runs ended before they could be killed";
}

// The undo files are written through a mapping with room reserved ahead: a run killed at a
// random move leaves each of them as its whole lines, at most the start of one more, then NULs
// only; with the move in flight noted, the undo load takes every move made, and its run
// brings every file back.
TEST(CrashConsistencyTest, AKilledRunIsUndoneExactlyFromItsReservedJournal) {
  int reservedAhead = 0;
  int inFlightOnly = 0;  // runs whose last move made is only noted in flight
  const int killedDuringTheRun = forEachKilledRun(20261218, [&](const TempFolder& folder) {
    std::vector<std::string> sides[2];
    for (int side = 0; side < 2; ++side) {
      const std::string bytes = folder.read(side == 0 ? "~tmp_old.txt" : "~tmp_new.txt");
      const std::size_t nul = std::min(bytes.find('\0'), bytes.size());
      EXPECT_EQ(bytes.find_first_not_of('\0', nul), std::string::npos) << "bytes after the NULs";
      reservedAhead += nul < bytes.size() ? 1 : 0;
      sides[side] = journalLines(bytes.substr(0, nul));
    }
    const auto& olds = sides[0];
    const auto& news = sides[1];
    ASSERT_TRUE(olds.size() == news.size() || olds.size() == news.size() + 1) << olds.size() << " " << news.size();
    const int moved = filesWithSuffix(folder, "_x");
    EXPECT_LE(moved - static_cast<int>(news.size()), 1) << "moves missing from the journal";
    EXPECT_GE(moved, static_cast<int>(news.size()));
    // A kill mostly falls in a rename, which ends before the process does: its record is the
    // one missing.
    inFlightOnly += moved == static_cast<int>(news.size()) + 1 ? 1 : 0;

    // A move made but not recorded was noted in flight before it was made: the undo load
    // takes every move made, and its run brings every file back.
    if (moved == 0) return;
    CoreOnDisk core(folder);
    Workspace& workspace = core.workspace;
    LoadUndoFiles(workspace);
    EXPECT_EQ(workspace.entries.entryCount(), std::max(moved, 1));
    EXPECT_EQ(ExecuteRename(workspace), 0);
    EXPECT_EQ(filesWithSuffix(folder, ""), kFiles);
  }, [&] { return inFlightOnly >= 1 && reservedAhead >= 2; });
  EXPECT_GE(killedDuringTheRun, 3) << "the runs ended before they could be killed";
  EXPECT_GE(reservedAhead, 2) << "no killed run left room reserved ahead";
  EXPECT_GE(inFlightOnly, 1) << "no kill fell between a move and its record in " << killedDuringTheRun << " runs";
}

// A run killed at a random move leaves that move, when its record was not written yet, in its
// note. The next run, of another file, folds the note into the killed run's record before it
// keeps that in the history: loading the killed run from the history brings every file back.
TEST(CrashConsistencyTest, AKilledRunLoadedFromTheHistoryAfterTheNextRunComesBackWhole) {
  int inFlightOnly = 0;  // runs whose last move made was only noted in flight
  const int killedDuringTheRun = forEachKilledRun(20261219, [&](const TempFolder& folder) {
    if (!folder.exists("~tmp_new.txt")) return;
    const int moved = filesWithSuffix(folder, "_x");
    inFlightOnly += moved == static_cast<int>(journalLines(folder.read("~tmp_new.txt")).size()) + 1 ? 1 : 0;

    // The next run renames a file elsewhere.
    CoreOnDisk core(folder);
    Workspace& workspace = core.workspace;
    folder.makeFolder("other");
    folder.write("other/o", "o");
    workspace.entries.setRowCount(2);
    workspace.entries.setCell(DIR_PATH, 1, folder / "other/");
    workspace.entries.setCell(FILE_NAME, 1, "o");
    workspace.entries.setCell(DIR_PATH_AFTER, 1, folder / "other/");
    workspace.entries.setCell(FILE_NAME_AFTER, 1, "o2");
    ASSERT_EQ(ExecuteRename(workspace), 0);
    ASSERT_TRUE(folder.exists("other/o2"));

    const std::vector<UndoRecord> kept = listUndoHistory(workspace);
    ASSERT_EQ(kept.size(), 1u);
    LoadUndoFiles(workspace, kept[0]);
    EXPECT_EQ(workspace.entries.entryCount(), moved);
    EXPECT_EQ(ExecuteRename(workspace), 0);
    EXPECT_EQ(filesWithSuffix(folder, ""), kFiles);
  }, [&] { return inFlightOnly >= 1; });
  EXPECT_GE(killedDuringTheRun, 3) << "the runs ended before they could be killed";
  EXPECT_GE(inFlightOnly, 1) << "no kill fell between a move and its record in " << killedDuringTheRun << " runs";
}

// The core's file system on the real disk, ending the process (as a kill would) right after
// the first move it makes.
class KilledAfterTheFirstMove : public RealFileSystem {
 public:
  int moveFile(const std::string& from, const std::string& to) override {
    const int error = RealFileSystem::moveFile(from, to);
    if (error == 0) ::_exit(0);
    return error;
  }
};

// A run killed between its very first move and that move's record, on the real disk, after an
// earlier run: the undo load brings that file back (the earlier run's record kept in the
// history), and so does the history item after a next run. Before the next run, the earlier
// run's record is not lost either.
TEST(CrashConsistencyTest, ARunKilledAfterItsFirstMoveIsItsOwnRecord) {
  for (const bool nextRunFirst : {false, true}) {
    SCOPED_TRACE(nextRunFirst ? "the next run, then the history item" : "the undo load");
    TempFolder folder;
    folder.makeFolder("files");
    for (const char* name : {"a", "b", "x", "z"}) folder.write(std::string("files/") + name, name);
    const auto rename = [&](Workspace& workspace, const std::vector<std::pair<std::string, std::string>>& rows) {
      workspace.entries.setRowCount(static_cast<int>(rows.size()) + 1);
      for (int row = 1; row <= static_cast<int>(rows.size()); ++row) {
        workspace.entries.setCell(DIR_PATH, row, folder / "files/");
        workspace.entries.setCell(FILE_NAME, row, rows[static_cast<std::size_t>(row - 1)].first);
        workspace.entries.setCell(DIR_PATH_AFTER, row, folder / "files/");
        workspace.entries.setCell(FILE_NAME_AFTER, row, rows[static_cast<std::size_t>(row - 1)].second);
      }
      return ExecuteRename(workspace);
    };
    {
      CoreOnDisk earlier(folder);
      ASSERT_EQ(rename(earlier.workspace, {{"z", "z2"}}), 0);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      EntryList entries;
      RecordingUserInterface ui;
      ui.setOption(Option::ConfigConfilmNameEdit, true);
      KilledAfterTheFirstMove fs;
      Workspace workspace{entries, ui, fs, folder.path()};
      rename(workspace, {{"a", "a2"}, {"b", "b2"}});
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run was not killed after its first move";
    ASSERT_TRUE(folder.exists("files/a2"));
    ASSERT_TRUE(folder.exists("files/b"));

    CoreOnDisk core(folder);
    Workspace& workspace = core.workspace;
    if (nextRunFirst) {
      ASSERT_EQ(rename(workspace, {{"x", "x2"}}), 0);
      const std::vector<UndoRecord> kept = listUndoHistory(workspace);
      ASSERT_EQ(kept.size(), 2u);
      LoadUndoFiles(workspace, kept[0]);
    } else {
      LoadUndoFiles(workspace);
    }
    ASSERT_EQ(workspace.entries.entryCount(), 1);
    EXPECT_EQ(std::string(workspace.entries.cell(FILE_NAME, 1)), "a2");
    ASSERT_EQ(ExecuteRename(workspace), 0);
    EXPECT_EQ(folder.read("files/a"), "a");
    EXPECT_FALSE(folder.exists("files/a2"));
    // The earlier run's record is kept in the history.
    const std::vector<UndoRecord> kept = listUndoHistory(workspace);
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(folder.read("undo/" + kept.back().stamp + "_new.txt"), folder / "files/z2\r\n");
  }
}

// A file of the record in place that cannot be moved into the history (immutable, as chattr +i
// makes it) stops the program's run before its first move: it ends with status 1 and says
// which file, no file is renamed, and the record in place stays.
TEST(RefusedRunTest, UndoFilesThatCannotBeMovedStopTheProgramsRunBeforeAnyMove) {
  for (const char* blocked : {"~tmp_new.txt", "~tmp_old.txt"}) {
    SCOPED_TRACE(blocked);
    TempFolder folder;
    folder.write("~tmp_old.txt", folder / "files/z\r\n");
    folder.write("~tmp_new.txt", folder / "files/z2\r\n");
    const FileFlag immutable(folder / blocked, FS_IMMUTABLE_FL);
    if (!immutable.set()) GTEST_SKIP() << "the file system of " << folder.path() << " keeps no immutable flag";
    QProcess program;
    startRenamingFiles(folder, 3, program);
    ASSERT_TRUE(program.waitForFinished(60000));
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 1) << errors;
    EXPECT_NE(errors.find(folder / blocked + " を履歴に移せないため、ファイル名の変更を中止しました ("), std::string::npos)
        << errors;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(folder.exists("files/f" + std::to_string(i))) << i;
      EXPECT_FALSE(folder.exists("files/f" + std::to_string(i) + "_x")) << i;
    }
    EXPECT_EQ(folder.read("~tmp_new.txt"), folder / "files/z2\r\n");
    EXPECT_FALSE(folder.exists("~tmp_old.next.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "undo"));
  }
}

// The program folder on a tmpfs that the editor fills: the run finds no room for its first
// move's record and stops before that move, saying so; no file is renamed, and F8 then loads
// the record of the run before, which is still in place.
TEST(RefusedRunTest, ADiskWithoutRoomForTheFirstRecordStopsTheProgramsRunBeforeAnyMove) {
  TempFolder folder;
  const SmallTmpfs tmpfs(folder.path(), "16m");
  if (!tmpfs.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (it needs CAP_SYS_ADMIN)";
  folder.makeFolder("files");
  folder.write("files/z2", "z");
  folder.write("~tmp_old.txt", folder / "files/z\r\n");
  folder.write("~tmp_new.txt", folder / "files/z2\r\n");
  QProcess program;
  startRenamingFiles(folder, 3, program,
                     "sed -i 's/\\r$/_x\\r/' \"$1\" && { cat /dev/zero >\"$(dirname \"$1\")/filler\" 2>/dev/null; true; }");
  ASSERT_TRUE(program.waitForFinished(60000));
  const std::string errors = program.readAllStandardError().toStdString();
  EXPECT_EQ(program.exitCode(), 1) << errors;
  EXPECT_NE(errors.find("Undoファイルに記録する領域を確保できないため、ファイル名の変更を中止しました ("), std::string::npos)
      << errors;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(folder.exists("files/f" + std::to_string(i))) << i;
    EXPECT_FALSE(folder.exists("files/f" + std::to_string(i) + "_x")) << i;
  }

  std::filesystem::remove(folder / "filler");
  CoreOnDisk core(folder);
  LoadUndoFiles(core.workspace);
  ASSERT_EQ(core.entries.entryCount(), 1);
  EXPECT_EQ(std::string(core.entries.cell(FILE_NAME, 1)), "z2");
  EXPECT_EQ(std::string(core.entries.cell(FILE_NAME_AFTER, 1)), "z");
}

// 30,000 files renamed by the real program, then an undo run of them killed at a random point.
// An undo run cannot be started from the command line, so the undo load and run happen in a
// child process over the core on the real disk, as the window's F8 and F5 run them.
TEST(CrashConsistencyTest, AKilledUndoRunIsUndoneFromTheHistory) {
  constexpr int kMany = 30000;
  std::mt19937 random(20261216);
  TempFolder folder;
  QProcess program;
  startRenamingFiles(folder, kMany, program);
  ASSERT_TRUE(program.waitForFinished(240000));
  ASSERT_EQ(program.exitCode(), 0);
  const std::string firstRecord = folder.read("~tmp_new.txt");
  ASSERT_EQ(journalLines(firstRecord).size(), static_cast<std::size_t>(kMany));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CoreOnDisk core(folder);
    Workspace& workspace = core.workspace;
    try {
      LoadUndoFiles(workspace);
      ExecuteRename(workspace);
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  // Kill once the undo run's own record (the first run's lines without their "_x") has grown
  // past a random point.
  const long long recordSize = static_cast<long long>(firstRecord.size()) - 2 * kMany;
  const long long killAt = std::uniform_int_distribution<long long>(1, recordSize - 1)(random);
  bool killed = false;
  for (int polls = 0; polls < 600000; ++polls) {
    if (::waitpid(child, nullptr, WNOHANG) == child) break;
    // Before its first move the record in place is still the first run's.
    std::error_code ignored;
    const bool replaced = !std::filesystem::is_empty(folder / "undo", ignored) && !ignored;
    if (replaced && writtenSize(folder / "~tmp_new.txt") >= killAt) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      killed = true;
      break;
    }
    QThread::usleep(100);
  }
  EXPECT_TRUE(killed) << "the undo run ended before it could be killed";

  // The undo run's record names every file it moved back, but at most the one in flight.
  const auto olds = journalLines(folder.read("~tmp_old.txt"));
  const auto news = journalLines(folder.read("~tmp_new.txt"));
  const std::size_t pairs = std::min(olds.size(), news.size());
  int movedBack = 0;
  for (int i = 0; i < kMany; ++i) {
    const std::string name = "files/f" + std::to_string(i);
    const bool atOld = folder.exists(name);
    EXPECT_NE(atOld, folder.exists(name + "_x")) << name;
    movedBack += atOld ? 1 : 0;
  }
  EXPECT_LE(movedBack - static_cast<int>(pairs), 1);
  EXPECT_GE(movedBack, static_cast<int>(pairs));

  // The history item: the record the undo run replaced is the newest kept one; loading it and
  // running brings every file back, those moved back already failing harmlessly.
  CoreOnDisk core(folder);
  Workspace& workspace = core.workspace;
  const std::vector<UndoRecord> kept = listUndoHistory(workspace);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(folder.read("undo/" + kept[0].stamp + "_new.txt"), firstRecord);
  EXPECT_EQ(summarizeUndoFiles(workspace, kept[0]).moves, kMany);
  LoadUndoFiles(workspace, kept[0]);
  EXPECT_EQ(ExecuteRename(workspace), movedBack);
  for (int i = 0; i < kMany; ++i) {
    const std::string name = "files/f" + std::to_string(i);
    ASSERT_TRUE(folder.exists(name)) << name;
    EXPECT_EQ(folder.read(name), std::to_string(i));
  }
}

// An order-safe run of 20,000 files in 5,000 cycles of four (f0 takes f1's name, f1 f2's, f2 f3's
// and f3 f0's), killed at random points: every file is under exactly one name (its old one, a
// temporary one or its new one), replaying the journal gives where every file is but at most
// the one in flight, and an undo load and run brings every file back: a move of a cycle that
// the kill kept out of the journal was noted as in flight, and the undo load finds it there.
TEST(CrashConsistencyTest, AKilledOrderSafeRunLeavesEveryFileOnceAndAnHonestJournal) {
  constexpr int kCycled = 20000;
  const std::string editor =
      "awk '{ sub(/\\r$/, \"\"); i = substr($0, 2) + 0; printf \"f%d\\r\\n\", i - i % 4 + (i % 4 + 1) % 4 }' \"$1\" "
      "> \"$1.new\" && mv \"$1.new\" \"$1\"";
  std::mt19937 random(20261217);
  int killedDuringTheRun = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    SCOPED_TRACE(attempt);
    TempFolder folder;
    QProcess program;
    startRenamingFiles(folder, kCycled, program, editor, "OrderSafeRename=1\n");
    ASSERT_TRUE(program.waitForStarted(5000));
    // The record holds about 30 bytes a line and 1.25 moves a file.
    const long long killAt = std::uniform_int_distribution<long long>(1, kCycled * 36)(random);
    for (int polls = 0; polls < 400000 && program.state() == QProcess::Running; ++polls) {
      if (writtenSize(folder / "~tmp_new.txt") >= killAt) {
        ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
        ++killedDuringTheRun;
        break;
      }
      QThread::usleep(100);
    }
    program.waitForFinished(60000);

    // Where the journal says each file is, replayed from the start.
    std::map<std::string, std::string> journalled;  // path -> the file's first name
    for (int i = 0; i < kCycled; ++i) journalled[folder / ("files/f" + std::to_string(i))] = std::to_string(i);
    const auto olds = journalLines(folder.read("~tmp_old.txt"));
    const auto news = journalLines(folder.read("~tmp_new.txt"));
    const std::size_t pairs = std::min(olds.size(), news.size());
    for (std::size_t i = 0; i < pairs; ++i) {
      auto node = journalled.extract(olds[i]);
      ASSERT_FALSE(node.empty()) << "a journalled move from a path with no file: " << olds[i];
      node.key() = news[i];
      ASSERT_TRUE(journalled.insert(std::move(node)).inserted) << "a journalled move onto a file: " << news[i];
    }
    // Where the files are.
    std::map<std::string, std::string> onDisk;
    std::set<std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "files")) {
      const std::string content = folder.read("files/" + entry.path().filename().string());
      EXPECT_TRUE(contents.insert(content).second) << "a file under two names: " << content;
      onDisk[entry.path().string()] = content;
    }
    EXPECT_EQ(contents.size(), static_cast<std::size_t>(kCycled)) << "a file lost";
    int differences = 0;
    for (const auto& [path, content] : onDisk) differences += journalled.count(path) == 0 || journalled[path] != content;
    EXPECT_LE(differences, 1) << "moves missing from the journal";

    // The undo, with the option on as the run had it: every file back under its first name,
    // but those the move in flight holds. (Its swaps and cycles need the option.)
    CoreOnDisk core(folder);
    Workspace& workspace = core.workspace;
    core.ui.setOption(Option::OrderSafeRename, true);
    if (pairs > 0) {
      LoadUndoFiles(workspace);
      ExecuteRename(workspace);
    }
    int away = 0;
    for (int i = 0; i < kCycled; ++i) {
      const std::string name = "files/f" + std::to_string(i);
      away += !folder.exists(name) || folder.read(name) != std::to_string(i);
    }
    EXPECT_EQ(away, 0);
  }
  EXPECT_GE(killedDuringTheRun, 3) << "the runs ended before they could be killed";
}

}  // namespace
}  // namespace tavisto
