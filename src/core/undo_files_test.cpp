#include "core/undo_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <system_error>

#include "core/entry_list.h"
#include "core/error.h"
#include "core/rename_run.h"
#include "core/workspace.h"
#include "testing/entry_cells.h"
#include "testing/memory_file_system.h"
#include "testing/recording_user_interface.h"

namespace tavisto {
namespace {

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
      for (int c = 0; c < kColumnCount; ++c)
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

TEST_F(UndoFilesTest, LoadsTheJournalSwapped) {
  fillRows(4);
  writeUndo("/d/a\r\n/d/b\r\n", "/e/x\r\n/d/y\r\n");
  LoadUndoFiles(workspace);
  EXPECT_EQ(entries.rowCount(), 3);
  EXPECT_EQ(row(1), (std::vector<std::string>{"1", "/e/", "x", "/d/", "a", ""}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"2", "/d/", "y", "/d/", "b", ""}));
  // The row added after the last line is hidden again, with whatever it held.
  EXPECT_EQ(row(3), (std::vector<std::string>{"cell 0/3", "cell 1/3", "cell 2/3", "cell 3/3", "cell 4/3", "cell 5/3"}));
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{
                             "Undoファイル(オリジナル)から読み込み中... ( 1 )",
                             "Undoファイル(オリジナル)から読み込み中... ( 2 )",
                             "Undoファイル(変更後)から読み込み中... ( 1 )",
                             "Undoファイル(変更後)から読み込み中... ( 2 )",
                             "Undoファイルからデータを読み込みました",
                         }));
  EXPECT_EQ(ui.processEventsCalls, 4);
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
  EXPECT_EQ(entries.cell(DIR_PATH_AFTER, 3), "/home/user/other/");
  EXPECT_EQ(entries.cell(FILE_NAME_AFTER, 3), "c");
}

TEST_F(UndoFilesTest, LinesFollowTheEditFileRules) {
  writeUndo("a\tb\r\nno break", "rel\\name\nsub/x\ry\r\n\x1a ignored\r\n");
  LoadUndoFiles(workspace);
  ASSERT_EQ(entries.rowCount(), 3);
  EXPECT_EQ(row(1), (std::vector<std::string>{"1", "", "rel\\name", "", "a\tb", ""}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"2", "sub/", "xy", "", "no break", ""}));
}

TEST_F(UndoFilesTest, MissingFilesLeaveTheListUnchanged) {
  fillRows(3);
  const auto before = snapshot();
  const std::string missing = "ファイルの操作に失敗しました (" +
                              fs.errorText(static_cast<int>(std::errc::no_such_file_or_directory)) + ")";
  for (const char* present : {"", "~tmp_new.txt", "~tmp_old.txt"}) {
    SCOPED_TRACE(std::string("present: ") + present);
    fs.remove(kProgramFolder + "~tmp_new.txt");
    fs.remove(kProgramFolder + "~tmp_old.txt");
    if (*present != '\0') write(present, "/a/b\r\n");
    try {
      LoadUndoFiles(workspace);
      FAIL() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), missing);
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
  EXPECT_EQ(row(1), (std::vector<std::string>{"cell 0/1", "cell 1/1", "cell 2/1", "cell 3/1", "cell 4/1", "cell 5/1"}));
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"Undoファイルからデータを読み込みました"}));
}

TEST_F(UndoFilesTest, TheNewSideGivesTheLength) {
  struct Case {
    const char* name;
    std::string oldText;
    std::string newText;
    int rows;
    std::vector<std::string> afterNames;  // FILE_NAME_AFTER of rows 1 to rows - 1
  };
  const Case cases[] = {
      {"old side shorter", "/o/1\r\n", "/n/1\r\n/n/2\r\n/n/3\r\n", 4, {"1", "", ""}},
      {"old side longer", "/o/1\r\n/o/2\r\n/o/3\r\n", "/n/1\r\n", 2, {"1"}},
      {"same length", "/o/1\r\n/o/2\r\n", "/n/1\r\n/n/2\r\n", 3, {"1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fillRows(5);
    writeUndo(c.oldText, c.newText);
    LoadUndoFiles(workspace);
    EXPECT_EQ(entries.rowCount(), c.rows);
    std::vector<std::string> afterNames;
    for (int r = 1; r < entries.rowCount(); ++r) afterNames.emplace_back(entries.cell(FILE_NAME_AFTER, r));
    EXPECT_EQ(afterNames, c.afterNames);
  }
}

// Every cut of a valid pair of undo files loads: one entry per line of the new side.
TEST_F(UndoFilesTest, Truncate) {
  const std::string full = "/dir/first name\r\n/dir/\xE3\x81\x82 second\r\nrelative\r\n/dir/sub/fourth\r\n";
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    const std::string prefix = full.substr(0, cut);
    writeUndo(full.substr(0, full.size() - cut), prefix);
    ASSERT_NO_THROW(LoadUndoFiles(workspace)) << cut;
    int lines = static_cast<int>(std::count(prefix.begin(), prefix.end(), '\n'));
    if (!prefix.empty() && prefix.back() != '\n') ++lines;
    EXPECT_EQ(entries.entryCount(), std::max(lines, 1)) << cut;
    for (int r = 1; r <= lines; ++r) {
      std::string path = std::string(entries.cell(DIR_PATH, r)) + std::string(entries.cell(FILE_NAME, r));
      EXPECT_NE(full.find(path), std::string::npos) << cut;
      EXPECT_EQ(path.find('\r'), std::string::npos) << cut;
    }
  }
}

class UndoRoundTripTest : public UndoFilesTest {
 protected:
  std::set<std::string> present() const { return fs.pathsUnder(kProgramFolder + "files"); }
};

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
    entries.setRowCount(5);
    const std::vector<std::vector<std::string>> rows = {
        {files, "a", files, "a1"},
        {files, "b", files, "b"},  // unchanged
        {files, "c", files, "C"},
        {sub, "d", noDirEdit ? files : sub, "d1"},
    };
    int r = 0;
    for (const std::vector<std::string>& row : rows) {
      ++r;
      entries.setCell(DIR_PATH, r, row[0]);
      entries.setCell(FILE_NAME, r, row[1]);
      entries.setCell(DIR_PATH_AFTER, r, row[2]);
      entries.setCell(FILE_NAME_AFTER, r, row[3]);
    }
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
    EXPECT_EQ(read("~tmp_old.txt"), newJournal);

    LoadUndoFiles(workspace);
    ASSERT_EQ(ExecuteRename(workspace), 0);
    EXPECT_EQ(present(), renamed);
    EXPECT_EQ(read("files/C"), "c");
    EXPECT_EQ(read("~tmp_old.txt"), oldJournal);
    EXPECT_EQ(read("~tmp_new.txt"), newJournal);
  }
}

}  // namespace
}  // namespace tavisto
