#include "core/undo_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <system_error>

#include "core/entry_list.h"
#include "core/error.h"
#include "core/path_parts.h"
#include "core/rename_check.h"
#include "core/rename_plan.h"
#include "core/rename_run.h"
#include "core/undo_history.h"
#include "core/workspace.h"
#include "testing/entry_cells.h"
#include "testing/memory_file_system.h"
#include "testing/recording_user_interface.h"

namespace tavisto {
namespace {

using namespace std::string_literals;

const std::string kProgramFolder = "/home/user/";

class UndoFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { fs.addFolder(kProgramFolder); }
  std::vector<std::string> row(int r) const { return rowCells(entries, r); }
  // Every stored cell of the first rows, shown or hidden.
  std::vector<std::string> snapshot() const {
    std::vector<std::string> cells{std::to_string(entries.rowCount())};
    for (int r = 0; r < 6; ++r)
      for (const std::string& cell : row(r)) cells.push_back(cell);
    return cells;
  }
  void fillRows(int rows) {
    entries.setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r)
      for (int c = DIR_PATH; c < kColumnCount; ++c)
        entries.setCell(static_cast<Column>(c), r, "cell " + std::to_string(c) + "/" + std::to_string(r));
  }
  void write(const std::string& name, const std::string& bytes) { fs.addFile(kProgramFolder + name, bytes); }
  std::string read(const std::string& name) const { return fs.contents(kProgramFolder + name); }
  void writeUndo(const std::string& oldText, const std::string& newText) {
    write("~tmp_old.txt", oldText);
    write("~tmp_new.txt", newText);
  }

  EntryList entries;
  RecordingUserInterface ui;
  MemoryFileSystem fs;
  Workspace workspace{entries, ui, fs, kProgramFolder};
};

// Last move first, old and new swapped.
TEST_F(UndoFilesTest, LoadsTheJournalSwappedLastMoveFirst) {
  fillRows(4);
  writeUndo("/d/a\r\n/d/b\r\n", "/e/x\r\n/d/y\r\n");
  LoadUndoFiles(workspace);
  EXPECT_EQ(entries.rowCount(), 3);
  EXPECT_EQ(row(1), (std::vector<std::string>{"/d/", "y", "/d/", "b", ""}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"/e/", "x", "/d/", "a", ""}));
  // The row added after the last line is hidden again, with whatever it held.
  EXPECT_EQ(row(3), (std::vector<std::string>{"cell 1/3", "cell 2/3", "cell 3/3", "cell 4/3", "cell 5/3"}));
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{
                             "Undoファイル(オリジナル)から読み込み中... ( 1 )",
                             "Undoファイル(オリジナル)から読み込み中... ( 2 )",
                             "Undoファイル(変更後)から読み込み中... ( 1 )",
                             "Undoファイル(変更後)から読み込み中... ( 2 )",
                             "Undoファイルからデータを読み込みました",
                         }));
  EXPECT_EQ(ui.processEventsCalls, 4);
}

// The record's temporary names and intermediate steps fold away: one row per file, from where
// it is to where it was, and none for a file back where it was.
TEST_F(UndoFilesTest, LoadsOneRowPerFileFromWhereItIsToWhereItWas) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> moves;  // as journalled, in run order
    std::vector<std::vector<std::string>> rows;                // as loaded
  };
  const Case cases[] = {
      {"a swap through a temporary name",
       {{"/d/a", "/d/.~tavisto-1"}, {"/d/b", "/d/a"}, {"/d/.~tavisto-1", "/d/b"}},
       {{"/d/", "b", "/d/", "a", ""}, {"/d/", "a", "/d/", "b", ""}}},
      {"a file moved twice and one moved back",
       {{"/d/a", "/d/b"}, {"/d/x", "/d/y"}, {"/d/b", "/e/c"}, {"/d/y", "/d/x"}},
       {{"/e/", "c", "/d/", "a", ""}}},
      {"a folder then a file in it, by the folder's new name",
       {{"/d", "/e"}, {"/e/f", "/e/g"}},
       {{"/e/", "g", "/e/", "f", ""}, {"/", "e", "/", "d", ""}}},
      {"a file then its folder", {{"/d/f", "/d/g"}, {"/d", "/e"}},
       {{"/e/", "g", "/e/", "f", ""}, {"/", "e", "/", "d", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string olds;
    std::string news;
    for (const auto& [from, to] : c.moves) {
      olds += from + "\r\n";
      news += to + "\r\n";
    }
    fillRows(4);
    writeUndo(olds, news);
    LoadUndoFiles(workspace);
    ASSERT_EQ(entries.entryCount(), static_cast<int>(c.rows.size()));
    for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row(static_cast<int>(r) + 1), c.rows[r]) << r;
  }
  // Nothing moved in the end: no row, as for an empty record.
  fillRows(3);
  writeUndo("/d/a\r\n/d/.~tavisto-1\r\n", "/d/.~tavisto-1\r\n/d/a\r\n");
  LoadUndoFiles(workspace);
  EXPECT_EQ(entries.rowCount(), 2);
  EXPECT_EQ(row(1), (std::vector<std::string>{"cell 1/1", "cell 2/1", "cell 3/1", "cell 4/1", "cell 5/1"}));
}

// Folding a large record takes a while before the first row is written: the window's events
// are handled on the way, as they are for every row.
TEST_F(UndoFilesTest, EventsAreHandledWhileALargeRecordIsFolded) {
  std::string olds;
  std::string news;
  for (int i = 0; i < 10000; ++i) {
    olds += "/d/a" + std::to_string(i) + "\r\n";
    news += "/d/b" + std::to_string(i) + "\r\n";
  }
  writeUndo(olds, news);
  int beforeTheRows = 0;
  ui.onProcessEvents = [&] { beforeTheRows += ui.statuses.empty() ? 1 : 0; };
  LoadUndoFiles(workspace);
  EXPECT_EQ(entries.entryCount(), 10000);
  EXPECT_GE(beforeTheRows, 2);
}

// LF, CR and byte 26 stand as U+EF0A, U+EF0D and U+EF1A; every other byte, the other code
// points of that range included, is the path's own, as in records written before.
TEST_F(UndoFilesTest, CodePointsForLineBreaksAndTheEndMarkBecomeBytes) {
  writeUndo("/d\xEE\xBC\x8A/a\xEE\xBC\x8D\r\n/d/\xff\t\xEE\xBC\x89\xEE\xBF\xA9\r\n",
            "/d/x\xEE\xBC\x9A\r\n/d/y\xEE\xBC\r\n");
  LoadUndoFiles(workspace);
  EXPECT_EQ(row(1), (std::vector<std::string>{"/d/", "y\xEE\xBC", "/d/", "\xff\t\xEE\xBC\x89\xEE\xBF\xA9", ""}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"/d/", "x\x1a", "/d\n/", "a\r", ""}));
  const UndoSummary summary = summarizeUndoFiles(workspace, latestUndoRecord(workspace), 2);
  EXPECT_EQ(summary.firstNames, (std::vector<std::string>{"a\r", "\xff\t\xEE\xBC\x89\xEE\xBF\xA9"}));
}

// A folder that many lines have in common is stored once, on both sides.
TEST_F(UndoFilesTest, RowsShareTheTextOfACommonFolder) {
  writeUndo("/home/user/photos/a\r\n/home/user/photos/b\r\n/home/user/other/c\r\n",
            "/home/user/photos/x\r\n/home/user/photos/y\r\n/home/user/photos/z\r\n");
  LoadUndoFiles(workspace);
  ASSERT_EQ(entries.rowCount(), 4);
  const char* folderText = entries.cell(DIR_PATH, 1).data();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(entries.cell(DIR_PATH, i), "/home/user/photos/");
    EXPECT_EQ(entries.cell(DIR_PATH, i).data(), folderText) << i;
  }
  EXPECT_EQ(entries.cell(DIR_PATH_AFTER, 2).data(), folderText);
  EXPECT_EQ(entries.cell(DIR_PATH_AFTER, 1), "/home/user/other/");
  EXPECT_EQ(entries.cell(FILE_NAME_AFTER, 1), "c");
}

TEST_F(UndoFilesTest, LinesFollowTheEditFileRules) {
  writeUndo("a\tb\r\nlf only\n", "rel\\name\nsub/x\ry\r\n\x1a ignored\r\n");
  LoadUndoFiles(workspace);
  ASSERT_EQ(entries.rowCount(), 3);
  EXPECT_EQ(row(1), (std::vector<std::string>{"sub/", "xy", "", "lf only", ""}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"", "rel\\name", "", "a\tb", ""}));
}

// With neither file there, no run has written a record yet, and the message says so; with one
// of them missing, the record is broken.
TEST_F(UndoFilesTest, MissingFilesLeaveTheListUnchanged) {
  fillRows(3);
  const auto before = snapshot();
  const std::string oneMissing = "ファイルの操作に失敗しました (" +
                                 fs.errorText(static_cast<int>(std::errc::no_such_file_or_directory)) + ")";
  const std::string noneYet = "Undoファイルはまだありません (ファイル名を変更すると作られます)";
  for (const char* present : {"", "~tmp_new.txt", "~tmp_old.txt"}) {
    SCOPED_TRACE(std::string("present: ") + present);
    fs.remove(kProgramFolder + "~tmp_new.txt");
    fs.remove(kProgramFolder + "~tmp_old.txt");
    if (*present != '\0') write(present, "/a/b\r\n");
    try {
      LoadUndoFiles(workspace);
      FAIL() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), *present == '\0' ? noneYet : oneMissing);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(ui.statuses.empty());
  }
}

TEST_F(UndoFilesTest, AnUnreadableFileLeavesTheListUnchanged) {
  fillRows(2);
  const auto before = snapshot();
  write("~tmp_new.txt", "/a/b\r\n");
  fs.addFolder(kProgramFolder + "~tmp_old.txt");  // opens, but cannot be read
  EXPECT_THROW(LoadUndoFiles(workspace), Error);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(UndoFilesTest, EmptyFilesLeaveOneUntouchedEntry) {
  fillRows(3);
  writeUndo("", "");
  LoadUndoFiles(workspace);
  EXPECT_EQ(entries.rowCount(), 2);
  EXPECT_EQ(row(1), (std::vector<std::string>{"cell 1/1", "cell 2/1", "cell 3/1", "cell 4/1", "cell 5/1"}));
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"Undoファイルからデータを読み込みました"}));
}

// Lines pair by position. A line cut short is left out, and so is one whole line more on the
// old side (a run stopped between its two writes); any other difference is refused.
TEST_F(UndoFilesTest, LinesPairByPosition) {
  struct Case {
    const char* name;
    std::string oldText;
    std::string newText;
    std::vector<std::string> afterNames;  // FILE_NAME_AFTER of the rows; empty when refused
  };
  const Case cases[] = {
      {"same length", "/o/1\r\n/o/2\r\n", "/n/1\r\n/n/2\r\n", {"2", "1"}},
      {"new side cut short", "/o/1\r\n/o/2\r\n", "/n/1\r\n/n/", {"1"}},
      {"both cut short", "/o/1\r\n/o/2\r", "/n/1\r\n/n/", {"1"}},
      {"old side one line more", "/o/1\r\n/o/2\r\n", "/n/1\r\n", {"1"}},
      {"old side one line more, cut short", "/o/1\r\n/o/2\r\n/o", "/n/1\r\n", {"1"}},
      {"old side two lines more", "/o/1\r\n/o/2\r\n/o/3\r\n", "/n/1\r\n", {}},
      {"new side one line more", "/o/1\r\n", "/n/1\r\n/n/2\r\n", {}},
      {"old side empty", "", "/n/1\r\n", {}},
      // A run killed before it cut its files to their length leaves NULs after its lines.
      {"NULs after both sides", "/o/1\r\n/o/2\r\n\0\0\0"s, "/n/1\r\n/n/2\r\n\0"s, {"2", "1"}},
      {"a NUL ends the new side", "/o/1\r\n/o/2\r\n"s, "/n/1\r\n\0/n/2\r\n"s, {"1"}},
      {"a NUL ends the old side", "/o/1\r\n\0/o/2\r\n"s, "/n/1\r\n/n/2\r\n"s, {}},
      {"a line cut short by NULs", "/o/1\r\n/o/2\r\n"s, "/n/1\r\n/n/2\0\0\r\n"s, {"1"}},
      {"NULs in place of a whole side", "/o/1\r\n/o/2\r\n"s, "\0\0\0\0\0\0"s, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fillRows(5);
    const auto before = snapshot();
    writeUndo(c.oldText, c.newText);
    if (c.afterNames.empty()) {
      try {
        LoadUndoFiles(workspace);
        FAIL() << "loaded";
      } catch (const Error& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("Undoファイルの行数が合いません (~tmp_old.txt: "))
            << error.what();
      }
      EXPECT_EQ(snapshot(), before);
      continue;
    }
    LoadUndoFiles(workspace);
    std::vector<std::string> afterNames;
    for (int r = 1; r < entries.rowCount(); ++r) {
      afterNames.emplace_back(entries.cell(FILE_NAME_AFTER, r));
      EXPECT_EQ(entries.cell(FILE_NAME, r), entries.cell(FILE_NAME_AFTER, r)) << r;
    }
    EXPECT_EQ(afterNames, c.afterNames);
  }
}

// Every cut of a valid pair of undo files, as a run killed or a disk filled at any byte
// leaves them (the old side written first), loads the whole pairs before the cut, also with
// the NULs of room reserved ahead after the cut.
TEST_F(UndoFilesTest, Truncate) {
  const std::vector<std::string> olds = {"/dir/first name", "/dir/\xE3\x81\x82 second", "/dir/third", "/dir/sub/fourth"};
  const std::vector<std::string> news = {"/dir/1", "/dir/2\xE3\x81\x82", "/elsewhere/3", "/dir/sub/4"};
  std::string oldFull;
  std::string newFull;
  std::vector<std::size_t> oldEnds;
  std::vector<std::size_t> newEnds;
  for (std::size_t k = 0; k < olds.size(); ++k) {
    oldFull += olds[k] + "\r\n";
    newFull += news[k] + "\r\n";
    oldEnds.push_back(oldFull.size());
    newEnds.push_back(newFull.size());
  }
  // The files as they stand after pair k - 1 is whole and pair k is partly written.
  for (std::size_t k = 0; k < olds.size(); ++k) {
    const std::size_t oldStart = k == 0 ? 0 : oldEnds[k - 1];
    const std::size_t newStart = k == 0 ? 0 : newEnds[k - 1];
    std::vector<std::pair<std::size_t, std::size_t>> cuts;
    for (std::size_t cut = oldStart; cut <= oldEnds[k]; ++cut) cuts.emplace_back(cut, newStart);
    for (std::size_t cut = newStart; cut <= newEnds[k]; ++cut) cuts.emplace_back(oldEnds[k], cut);
    for (const auto& [oldCut, newCut] : cuts) {
      for (const std::size_t nuls : {std::size_t{0}, std::size_t{3}}) {
        SCOPED_TRACE(std::to_string(oldCut) + "/" + std::to_string(newCut) + " and NULs: " + std::to_string(nuls));
        fillRows(6);
        writeUndo(oldFull.substr(0, oldCut) + std::string(nuls, '\0'), newFull.substr(0, newCut) + std::string(nuls, '\0'));
        ASSERT_NO_THROW(LoadUndoFiles(workspace));
        const std::size_t pairs = newCut == newEnds[k] ? k + 1 : k;
        ASSERT_EQ(entries.entryCount(), std::max<int>(static_cast<int>(pairs), 1));
        for (std::size_t r = 1; r <= pairs; ++r) {
          const int row = static_cast<int>(r);
          EXPECT_EQ(std::string(entries.cell(DIR_PATH, row)) + std::string(entries.cell(FILE_NAME, row)), news[pairs - r]);
          EXPECT_EQ(std::string(entries.cell(DIR_PATH_AFTER, row)) + std::string(entries.cell(FILE_NAME_AFTER, row)),
                    olds[pairs - r]);
        }
      }
    }
  }
}

class UndoRoundTripTest : public UndoFilesTest {
 protected:
  std::set<std::string> present() const { return fs.pathsUnder(kProgramFolder + "files"); }
  static std::string reversedLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start + 2));
    }
    std::string reversed;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) reversed += *it;
    return reversed;
  }
  void setRows(const std::vector<std::vector<std::string>>& rows) { setEntryRows(entries, rows); }
  // Whether the list alone shows rows in a swap or cycle (the check before a run in row order,
  // before it looks at the disk).
  bool hasCycle() {
    const RenamePlan plan(workspace);
    const RenameCheck check(plan);
    for (int row = 1; row <= check.entryCount(); ++row) {
      if (check.kind(row) == RowCheck::Cycle) return true;
    }
    return false;
  }
};

// Moves that depend on one another are undone exactly: a chain (b to c, then a to b) and a
// file renamed before its own folder.
TEST_F(UndoRoundTripTest, DependentMovesAreUndoneExactly) {
  const std::string files = kProgramFolder + "files/";
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> rows;
  };
  const Case cases[] = {
      {"chain", {{files, "b", files, "c"}, {files, "a", files, "b"}}},
      {"file then its folder", {{files + "dir/", "f", files + "dir/", "g"}, {files, "dir", files, "dir2"}}},
      {"folder then a file moved into it", {{files, "dir", files, "dir2"}, {files, "a", files + "dir2/", "a"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs.remove(kProgramFolder + "files");
    write("files/a", "A");
    write("files/b", "B");
    write("files/dir/f", "F");
    ui.setOption(Option::ConfigNoDirEdit, true);
    ui.setOption(Option::ConfigConfilmNameEdit, true);
    const auto original = present();
    setRows(c.rows);
    ASSERT_EQ(ExecuteRename(workspace), 0);
    ASSERT_NE(present(), original);
    for (bool namesOnly : {false, true}) {
      // The way back works with either setting of the folder option, where the names allow.
      if (namesOnly && std::string(c.name) == "folder then a file moved into it") continue;
      ui.setOption(Option::ConfigNoDirEdit, !namesOnly);
      LoadUndoFiles(workspace);
      ASSERT_EQ(ExecuteRename(workspace), 0) << namesOnly;
      EXPECT_EQ(present(), original) << namesOnly;
      EXPECT_EQ(read("files/a"), "A");
      EXPECT_EQ(read("files/b"), "B");
      EXPECT_EQ(read("files/dir/f"), "F");
      LoadUndoFiles(workspace);  // and forth again
      ASSERT_EQ(ExecuteRename(workspace), 0);
    }
  }
}

// Runs of random rows over a few files and folders (swaps, cycles, chains, two rows of one
// file, a folder moved with what is in it, rows that fail), plain or order-safe, some stopped
// by a journal write that fails as a kill would stop them: the undo with the order-safe option
// brings every file back, and the undo of that undo repeats what the run did. A run that moved
// no row, only cycles that went back, leaves no record.
TEST_F(UndoRoundTripTest, RandomRunsAreUndoneExactly) {
  const std::string files = kProgramFolder + "files/";
  const std::vector<std::string> present = {"a", "b", "c", "d", "sub/x", "sub/y", "sub/in/z", "sub2/w"};
  const std::vector<std::string> olds = {"a", "b", "c", "d", "e", "sub", "sub/x", "sub/y", "sub/in", "sub/in/z", "sub2", "sub2/w"};
  const std::vector<std::string> news = {"a",       "b",        "c",           "d",    "e",      "f",
                                         "sub",     "sub/x",    "sub/z",       "sub2", "sub2/q", "sub2/in",
                                         "sub/sub", "sub/in/q", "sub/in/sub2", "sub2/sub"};
  std::mt19937 random(20260601);
  const auto below = [&random](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  int undone = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    SCOPED_TRACE(attempt);
    fs.remove(kProgramFolder);
    fs.addFolder(kProgramFolder);
    for (const std::string& name : present) write("files/" + name, name);
    // Some files trade names (a permutation of them: swaps and cycles), the others go to
    // other names; a few rows move a file again from its new name. The rows come shuffled.
    std::vector<std::string> sources = olds;
    std::shuffle(sources.begin(), sources.end(), random);
    sources.resize(2 + below(9));
    std::vector<std::string> targets = sources;
    std::shuffle(targets.begin(), targets.end(), random);
    if (below(2) == 0) {
      for (std::string& target : targets) target = news[below(news.size())];
    }
    for (std::size_t again = below(3); again > 0; --again) {
      sources.push_back(targets[below(targets.size())]);
      targets.push_back(news[below(news.size())]);
    }
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      rows.push_back({files + std::string(folderPart(sources[i])), std::string(namePart(sources[i])),
                      files + std::string(folderPart(targets[i])), std::string(namePart(targets[i]))});
    }
    std::shuffle(rows.begin(), rows.end(), random);
    setRows(rows);
    ui.setOption(Option::ConfigNoDirEdit, true);
    ui.setOption(Option::ConfigConfilmNameEdit, true);
    ui.setOption(Option::OrderSafeRename, below(2) == 0);
    const std::string journal = kProgramFolder + (below(2) == 0 ? "~tmp_old.next.txt" : "~tmp_new.next.txt");
    const bool stopped = below(3) == 0;
    if (stopped) {
      fs.failWrites(journal, static_cast<int>(std::errc::no_space_on_device), 1 + static_cast<int>(below(4)));
    }
    const auto before = fs.treeUnder(files);
    try {
      ExecuteRename(workspace);
    } catch (const Error&) {
      EXPECT_TRUE(stopped);
    }
    fs.failWrites(journal, 0, std::numeric_limits<int>::max());
    const auto after = fs.treeUnder(files);
    if (after == before) {
      // Rows may move a file and back; a run that moved no row leaves no record.
      const std::vector<std::string> marks = columnCells(entries, EDIT_STATE);
      if (!stopped && std::count(marks.begin(), marks.end(), "  ○") == 0) {
        EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_old.txt"));
      }
      continue;
    }
    // Rows in a swap or cycle need the order-safe option; without them the rows' own order
    // brings every file back.
    ui.setOption(Option::OrderSafeRename, false);
    LoadUndoFiles(workspace);
    ui.setOption(Option::OrderSafeRename, hasCycle());
    ExecuteRename(workspace);
    ASSERT_EQ(fs.treeUnder(files), before);
    ui.setOption(Option::OrderSafeRename, true);
    LoadUndoFiles(workspace);
    ExecuteRename(workspace);
    ASSERT_EQ(fs.treeUnder(files), after);
    ++undone;
  }
  EXPECT_GT(undone, 500) << "the random runs seldom moved anything";
}

// A record kept in the history loads as the latest one does.
TEST_F(UndoRoundTripTest, AKeptRecordLoadsAsTheLatestDoes) {
  write("files/a", "A");
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  const std::string files = kProgramFolder + "files/";
  for (const char* name : {"b", "c", "d"}) {
    const std::string current = name == std::string("b") ? "a" : std::string(1, static_cast<char>(name[0] - 1));
    setRows({{files, current, files, name}});
    ASSERT_EQ(ExecuteRename(workspace), 0);
  }
  // The runs moved a to b, b to c, c to d; the history keeps the first two, newest first.
  const std::vector<UndoRecord> kept = listUndoHistory(workspace);
  ASSERT_EQ(kept.size(), 2u);
  const UndoSummary summary = summarizeUndoFiles(workspace, kept[1]);
  EXPECT_EQ(summary.moves, 1);
  EXPECT_EQ(summary.firstNames, (std::vector<std::string>{"a"}));
  EXPECT_EQ(summary.error, "");
  LoadUndoFiles(workspace, kept[1]);
  EXPECT_EQ(row(1), (std::vector<std::string>{files, "b", files, "a", ""}));
  LoadUndoFiles(workspace, kept[0]);
  EXPECT_EQ(row(1), (std::vector<std::string>{files, "c", files, "b", ""}));
}

// A run killed in the middle of swapping the undo files leaves them half moved; the next
// load, listing or run completes the swap, so the record in place and the kept one are whole.
// A move noted as in flight joins the latest record as its last move when the note belongs to
// that record (written after as many moves as it holds) and the move was made (its old path
// is gone, its new path is there); anything else about the note leaves the record as it is.
TEST_F(UndoFilesTest, AMoveNotedInFlightJoinsTheLatestRecordWhenItWasMade) {
  struct Case {
    const char* what;
    std::string note;
    std::vector<std::string> files;  // what is in /d/ now
    bool joins;
  };
  // A note: the moves recorded before it and how many it notes, the noted moves, and "#" with
  // the length of those lines. Here a swap after one move: b aside, a to b, then b to a; the
  // record holds the first move (b to tmp), and the note's second move (a to b) is in flight.
  const std::string notes = "0 3\r\n/d/b\r\n/d/tmp\r\n/d/a\r\n/d/b\r\n/d/tmp\r\n/d/a\r\n";
  const std::string made = notes + "#" + std::to_string(notes.size() - 0) + "\r\n";
  const std::vector<Case> cases = {
      {"made, not recorded", made, {"b", "tmp"}, true},
      {"with the tail of a longer note after it", made + "/d/c\r\n#19\r\n", {"b", "tmp"}, true},
      {"not made", made, {"a", "tmp"}, false},
      {"its new path gone too", made, {"tmp"}, false},
      {"another record's", "4" + made.substr(1), {"b", "tmp"}, false},
      {"cut short", made.substr(0, made.size() - 2), {"b", "tmp"}, false},
      {"without its length", notes, {"b", "tmp"}, false},
      {"torn: its length does not fit", "0 3\r\n/d/b\r\n/d/tmp\r\n/d/ab\r\n/d/b\r\n/d/tmp\r\n/d/a\r\n#" +
           std::to_string(notes.size()) + "\r\n", {"b", "tmp"}, false},
      {"fewer moves than the record is past", "0 1\r\n/d/b\r\n/d/tmp\r\n#20\r\n", {"b", "tmp"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs.remove("/d");
    for (const std::string& file : c.files) fs.addFile("/d/" + file, file);
    writeUndo("/d/b\r\n", "/d/tmp\r\n");
    write("~tmp_inflight.txt", c.note);
    LoadUndoFiles(workspace);
    if (c.joins) {
      ASSERT_EQ(entries.rowCount(), 3);
      EXPECT_EQ(row(1), (std::vector<std::string>{"/d/", "b", "/d/", "a", ""}));
      EXPECT_EQ(row(2), (std::vector<std::string>{"/d/", "tmp", "/d/", "b", ""}));
    } else {
      ASSERT_EQ(entries.rowCount(), 2);
      EXPECT_EQ(row(1), (std::vector<std::string>{"/d/", "tmp", "/d/", "b", ""}));
    }
  }
  // The swap's last move in flight, after the record's two: it folds with them into the swap,
  // one row a file, without the temporary name.
  fs.remove("/d");
  fs.addFile("/d/a", "b");
  fs.addFile("/d/b", "a");
  writeUndo("/d/b\r\n/d/a\r\n", "/d/tmp\r\n/d/b\r\n");
  write("~tmp_inflight.txt", made);
  LoadUndoFiles(workspace);
  ASSERT_EQ(entries.rowCount(), 3);
  EXPECT_EQ(row(1), (std::vector<std::string>{"/d/", "a", "/d/", "b", ""}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"/d/", "b", "/d/", "a", ""}));

  // A kept record is not the latest: the note is not its.
  writeUndo("/d/b\r\n", "/d/tmp\r\n");
  write("~tmp_inflight.txt", made);
  fs.remove("/d");
  fs.addFile("/d/b", "b");
  fs.addFile("/d/tmp", "a");
  LoadUndoFiles(workspace, UndoRecord{"kept", kProgramFolder + "~tmp_old.txt", kProgramFolder + "~tmp_new.txt"});
  EXPECT_EQ(entries.rowCount(), 2);
}

TEST_F(UndoFilesTest, ASwapInterruptedByAKillIsCompleted) {
  const std::string stamp = "undo/20261215-101010-000";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // as the kill left them
  };
  // A is the record that was in place, B the run's new one (its first move).
  const Case cases[] = {
      {"the old side kept, the new side not yet",
       {{stamp + "_old.txt", "/d/a0\r\n"}, {"~tmp_new.txt", "/d/a1\r\n"},
        {"~tmp_old.next.txt", "/d/b0\r\n"}, {"~tmp_new.next.txt", "/d/b1\r\n"}}},
      {"the record kept, the new pair not yet in place",
       {{stamp + "_old.txt", "/d/a0\r\n"}, {stamp + "_new.txt", "/d/a1\r\n"},
        {"~tmp_old.next.txt", "/d/b0\r\n"}, {"~tmp_new.next.txt", "/d/b1\r\n"}}},
      {"the new pair's old side in place, its new side not yet",
       {{stamp + "_old.txt", "/d/a0\r\n"}, {stamp + "_new.txt", "/d/a1\r\n"},
        {"~tmp_old.txt", "/d/b0\r\n"}, {"~tmp_new.next.txt", "/d/b1\r\n"}}},
      {"nothing interrupted",
       {{stamp + "_old.txt", "/d/a0\r\n"}, {stamp + "_new.txt", "/d/a1\r\n"},
        {"~tmp_old.txt", "/d/b0\r\n"}, {"~tmp_new.txt", "/d/b1\r\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs.remove(kProgramFolder);
    fs.addFolder(kProgramFolder + "undo");
    for (const auto& [name, bytes] : c.files) write(name, bytes);
    fillRows(1);
    LoadUndoFiles(workspace);
    EXPECT_EQ(row(1), (std::vector<std::string>{"/d/", "b1", "/d/", "b0", ""}));
    const std::vector<UndoRecord> kept = listUndoHistory(workspace);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read(stamp + "_old.txt"), "/d/a0\r\n");
    EXPECT_EQ(read(stamp + "_new.txt"), "/d/a1\r\n");
    EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_old.next.txt"));
    EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_new.next.txt"));
  }
}

// The history keeps the records of the last 20 runs that replaced one.
TEST_F(UndoRoundTripTest, TheHistoryKeepsTwentyRecords) {
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  const std::string files = kProgramFolder + "files/";
  write("files/n0", "n");
  for (int run = 1; run <= 25; ++run) {
    setRows({{files, "n" + std::to_string(run - 1), files, "n" + std::to_string(run)}});
    ASSERT_EQ(ExecuteRename(workspace), 0);
  }
  const std::vector<UndoRecord> kept = listUndoHistory(workspace);
  ASSERT_EQ(kept.size(), kUndoHistorySize);
  EXPECT_EQ(fs.pathsUnder(kProgramFolder + "undo").size(), 2 * kUndoHistorySize);
  // Newest first: the record of run 24 down to that of run 5.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(fs.contents(kept[i].newPath), files + "n" + std::to_string(24 - i) + "\r\n") << i;
  }
  EXPECT_EQ(read("~tmp_new.txt"), files + "n25\r\n");

  // A run whose only cycle moved and moved back takes its record back: the full history keeps
  // its oldest record too.
  write("files/m", "m");
  ui.setOption(Option::OrderSafeRename, true);
  setRows({{files, "n25", files, "m"}, {files, "m", files, "n25"}});
  fs.beforeMove = [&](const MemoryFileSystem::Move& move) {
    return move.from == files + "m" ? static_cast<int>(std::errc::permission_denied) : 0;
  };
  EXPECT_EQ(ExecuteRename(workspace), 2);
  fs.beforeMove = nullptr;
  EXPECT_EQ(listUndoHistory(workspace).size(), kUndoHistorySize);
  EXPECT_EQ(fs.contents(listUndoHistory(workspace).back().newPath), files + "n5\r\n");
  EXPECT_EQ(read("~tmp_new.txt"), files + "n25\r\n");
}

// Run, undo, run brings every file back; undo and run again repeat the first run.
TEST_F(UndoRoundTripTest, RunUndoRunRestoresAndRepeats) {
  for (bool noDirEdit : {false, true}) {
    SCOPED_TRACE(noDirEdit ? "folders editable" : "names only");
    fs.remove(kProgramFolder + "files");
    fs.addFolder(kProgramFolder + "files/sub");
    write("files/a", "a");
    write("files/b", "b");
    write("files/c", "c");
    write("files/sub/d", "d");
    ui.setOption(Option::ConfigNoDirEdit, noDirEdit);
    const std::string files = kProgramFolder + "files/";
    const std::string sub = files + "sub/";
    setEntryRows(entries, {
        {files, "a", files, "a1"},
        {files, "b", files, "b"},  // unchanged
        {files, "c", files, "C"},
        {sub, "d", noDirEdit ? files : sub, "d1"},
    });
    const auto original = present();
    ASSERT_EQ(ExecuteRename(workspace), 0);
    const auto renamed = present();
    const std::string oldJournal = read("~tmp_old.txt");
    const std::string newJournal = read("~tmp_new.txt");
    ASSERT_NE(renamed, original);

    LoadUndoFiles(workspace);
    EXPECT_EQ(entries.entryCount(), 3);
    ASSERT_EQ(ExecuteRename(workspace), 0);
    EXPECT_EQ(present(), original);
    EXPECT_EQ(read("files/a"), "a");
    EXPECT_EQ(read("files/c"), "c");
    EXPECT_EQ(read("~tmp_old.txt"), reversedLines(newJournal));

    LoadUndoFiles(workspace);
    ASSERT_EQ(ExecuteRename(workspace), 0);
    EXPECT_EQ(present(), renamed);
    EXPECT_EQ(read("files/C"), "c");
    EXPECT_EQ(read("~tmp_old.txt"), oldJournal);
    EXPECT_EQ(read("~tmp_new.txt"), newJournal);
  }
}

// A run stopped between a move and its record (by a journal line that cannot be written, as a
// kill stops it) left that move in its note. The next run folds the note into the record before
// it keeps that in the history, so that the stopped run, loaded from the history, comes back
// whole: in row order, and in a cycle stopped half-way (undone with the order-safe option).
TEST_F(UndoRoundTripTest, AMoveLeftInTheNoteJoinsItsRecordBeforeTheNextRunKeepsIt) {
  const std::string files = kProgramFolder + "files/";
  struct Case {
    const char* name;
    bool orderSafe;
    std::vector<std::vector<std::string>> rows;
    std::string failing;  // the side whose writes fail after goodWrites
    int goodWrites;
  };
  const Case cases[] = {
      {"row order", false, {{files, "a", files, "a2"}, {files, "b", files, "b2"}, {files, "c", files, "c2"}},
       "~tmp_new.next.txt", 1},
      {"a cycle", true, {{files, "a", files, "b"}, {files, "b", files, "c"}, {files, "c", files, "a"}},
       "~tmp_old.next.txt", 2},
  };
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs.remove(kProgramFolder);
    fs.addFolder(kProgramFolder);
    for (const char* name : {"a", "b", "c", "x"}) write(std::string("files/") + name, name);
    const auto original = fs.treeUnder(files);
    ui.setOption(Option::OrderSafeRename, c.orderSafe);
    setRows(c.rows);
    fs.failWrites(kProgramFolder + c.failing, static_cast<int>(std::errc::no_space_on_device), c.goodWrites);
    EXPECT_THROW(ExecuteRename(workspace), Error);
    ASSERT_TRUE(fs.exists(kProgramFolder + "~tmp_inflight.txt"));
    fs.failWrites(kProgramFolder + c.failing, 0, std::numeric_limits<int>::max());

    // The next run, of another file.
    setRows({{files, "x", files, "x2"}});
    ASSERT_EQ(ExecuteRename(workspace), 0);
    const std::vector<UndoRecord> kept = listUndoHistory(workspace);
    ASSERT_EQ(kept.size(), 1u);
    LoadUndoFiles(workspace, kept[0]);
    ASSERT_EQ(ExecuteRename(workspace), 0);
    auto expected = original;
    expected.erase("x");
    expected.emplace("x2", "x");
    EXPECT_EQ(fs.treeUnder(files), expected);
  }
}

// A run stopped between its very first move and that move's record (by a journal line that
// cannot be written, as a kill stops it) has its record only under the temporary names, and the
// move in its note. The undo load puts that record in place with the move, the record before it
// going into the history; or the next run does, before it keeps it: either way the stopped run
// comes back whole. A run stopped before the move was made leaves the last record in place.
TEST_F(UndoRoundTripTest, ARunStoppedBetweenItsFirstMoveAndItsRecordIsItsOwnRecord) {
  const std::string files = kProgramFolder + "files/";
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  const auto stopAfterTheFirstMove = [&] {
    fs.remove(kProgramFolder);
    fs.addFolder(kProgramFolder);
    for (const char* name : {"a", "b", "x"}) write(std::string("files/") + name, name);
    writeUndo(files + "z\r\n", files + "z2\r\n");  // an earlier run's
    setRows({{files, "a", files, "a2"}, {files, "b", files, "b2"}});
    fs.failWrites(kProgramFolder + "~tmp_old.next.txt", static_cast<int>(std::errc::no_space_on_device), 0);
    EXPECT_THROW(ExecuteRename(workspace), Error);
    fs.failWrites(kProgramFolder + "~tmp_old.next.txt", 0, std::numeric_limits<int>::max());
    ASSERT_TRUE(fs.exists(files + "a2"));
    ASSERT_EQ(read("~tmp_new.txt"), files + "z2\r\n");
  };
  const std::map<std::string, std::string> original{{"a", "a"}, {"b", "b"}, {"x", "x"}};
  {
    SCOPED_TRACE("the undo load");
    stopAfterTheFirstMove();
    LoadUndoFiles(workspace);
    EXPECT_EQ(row(1), (std::vector<std::string>{files, "a2", files, "a", ""}));
    EXPECT_EQ(entries.entryCount(), 1);
    ASSERT_EQ(ExecuteRename(workspace), 0);
    EXPECT_EQ(fs.treeUnder(files), original);
    const std::vector<UndoRecord> kept = listUndoHistory(workspace);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(fs.contents(kept[1].newPath), files + "z2\r\n");
    EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_inflight.txt"));
  }
  {
    SCOPED_TRACE("the next run, then the history");
    stopAfterTheFirstMove();
    setRows({{files, "x", files, "x2"}});
    ASSERT_EQ(ExecuteRename(workspace), 0);
    const std::vector<UndoRecord> kept = listUndoHistory(workspace);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(fs.contents(kept[0].newPath), files + "a2\r\n");
    LoadUndoFiles(workspace, kept[0]);
    ASSERT_EQ(ExecuteRename(workspace), 0);
    EXPECT_EQ(fs.treeUnder(files), (std::map<std::string, std::string>{{"a", "a"}, {"b", "b"}, {"x2", "x"}}));
  }
  {
    SCOPED_TRACE("stopped before the move was made");
    fs.remove(kProgramFolder);
    fs.addFolder(kProgramFolder);
    for (const char* name : {"a", "x"}) write(std::string("files/") + name, name);
    writeUndo(files + "z\r\n", files + "z2\r\n");
    const std::string noted = "0 1 next\r\n" + files + "a\r\n" + files + "a2\r\n";
    write("~tmp_inflight.txt", noted + "#" + std::to_string(noted.size()) + "\r\n");
    write("~tmp_old.next.txt", "");
    write("~tmp_new.next.txt", "");
    LoadUndoFiles(workspace);
    EXPECT_EQ(row(1), (std::vector<std::string>{files, "z2", files, "z", ""}));
    EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_old.next.txt"));
    EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_new.next.txt"));
    EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_inflight.txt"));
    EXPECT_TRUE(listUndoHistory(workspace).empty());
  }
}

// A stop between the two steps that put a folded record in place leaves the old side with
// the noted move and the new side without it, and the note: the reader takes the pairs, and
// the next run folds the note again, so the kept record holds the move once.
TEST_F(UndoRoundTripTest, AFoldStoppedHalfWayIsFoldedAgain) {
  const std::string files = kProgramFolder + "files/";
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  for (const char* name : {"a2", "b2", "x"}) write(std::string("files/") + name, name);
  const std::string noted = "1 1\r\n" + files + "b\r\n" + files + "b2\r\n";
  write("~tmp_inflight.txt", noted + "#" + std::to_string(noted.size()) + "\r\n");
  writeUndo(files + "a\r\n" + files + "b\r\n", files + "a2\r\n");
  setRows({{files, "x", files, "x2"}});
  ASSERT_EQ(ExecuteRename(workspace), 0);
  const std::vector<UndoRecord> kept = listUndoHistory(workspace);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(fs.contents(kept[0].oldPath), files + "a\r\n" + files + "b\r\n");
  EXPECT_EQ(fs.contents(kept[0].newPath), files + "a2\r\n" + files + "b2\r\n");
  EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_old.fold.txt"));
  EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_new.fold.txt"));
}

// A note beside a record in place that cannot be read (its files do not pair up) stops no
// run: the record goes into the history as it is, and the note goes.
TEST_F(UndoRoundTripTest, ANoteBesideARecordThatCannotBeReadStopsNoRun) {
  const std::string files = kProgramFolder + "files/";
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  for (const char* name : {"b2", "x"}) write(std::string("files/") + name, name);
  const std::string noted = "1 1\r\n" + files + "b\r\n" + files + "b2\r\n";
  write("~tmp_inflight.txt", noted + "#" + std::to_string(noted.size()) + "\r\n");
  const std::string olds = files + "a\r\n", news = files + "a2\r\n" + files + "c2\r\n" + files + "d2\r\n";
  writeUndo(olds, news);
  setRows({{files, "x", files, "x2"}});
  ASSERT_EQ(ExecuteRename(workspace), 0);
  EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_inflight.txt"));
  std::set<std::string> kept;
  for (const std::string& path : fs.pathsUnder(kProgramFolder + "undo")) kept.insert(fs.contents(kProgramFolder + "undo/" + path));
  EXPECT_EQ(kept, (std::set<std::string>{olds, news}));
}

// What a stopped move left on its way goes at the next run: an empty reservation bearing the
// move's mark at a noted target whose source is still there, and copies under the copy name in
// the noted targets' folders. A file of the user's stays, even empty at a noted target, or
// named like a copy but longer, or lying in a folder the note does not name.
TEST_F(UndoRoundTripTest, WhatAStoppedMoveLeftIsRemovedAndNothingElse) {
  const std::string files = kProgramFolder + "files/";
  const std::string other = kProgramFolder + "other/";
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  for (const char* name : {"a", "b", "x", "z2", ".~tavisto-copy-notours", "b2"}) write(std::string("files/") + name, "");
  write("files/a", "a");
  write("files/b", "b");
  write("files/x", "x");
  fs.addReservation(files + "a2");
  fs.addFile(files + ".~tavisto-copy-Ab12Cd", "half a copy");
  fs.addFile(other + ".~tavisto-copy-Ab12Cd", "someone else's");
  // A cycle of two noted after the record's one move: a to a2 in flight (its reservation
  // made), b to b2 to come, where the user has an empty file.
  const std::string noted = "1 2\r\n" + files + "a\r\n" + files + "a2\r\n" + files + "b\r\n" + files + "b2\r\n";
  write("~tmp_inflight.txt", noted + "#" + std::to_string(noted.size()) + "\r\n");
  writeUndo(files + "z\r\n", files + "z2\r\n");

  setRows({{files, "x", files, "x2"}});
  ASSERT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(fs.treeUnder(files), (std::map<std::string, std::string>{
                                     {"a", "a"}, {"b", "b"}, {"b2", ""}, {"x2", "x"}, {"z2", ""},
                                     {".~tavisto-copy-notours", ""}}));
  EXPECT_EQ(fs.contents(other + ".~tavisto-copy-Ab12Cd"), "someone else's");
  EXPECT_FALSE(fs.exists(kProgramFolder + "~tmp_inflight.txt"));
  // The move in flight was not made: the kept record is the earlier run's as it was.
  const std::vector<UndoRecord> kept = listUndoHistory(workspace);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(fs.contents(kept[0].oldPath), files + "z\r\n");
  EXPECT_EQ(fs.contents(kept[0].newPath), files + "z2\r\n");
}

}  // namespace
}  // namespace tavisto
