/*
 * Runs LoadEntries and NewNormalClick against an in-memory file system and a user interface that
 * records what it is told. Each test builds its files, sets the option if it needs folders
 * expanded, loads, and then reads the cells, the row count or the recorded calls. Entries are
 * checked from row 1 on, so an expected row count is one more than the number of entries. Some
 * tests hook onProcessEvents to look at or change the state in the middle of a load.
 */
#include "core/load_entries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/entry_list.h"
#include "core/workspace.h"
#include "testing/entry_cells.h"
#include "testing/memory_file_system.h"
#include "testing/recording_user_interface.h"

namespace tavisto {
namespace {

class LoadEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override { fs.addFolder(folder.path()); }
  // The cells come in the order folder, name, folder after, name after, edit state.
  std::vector<std::string> row(int r) const { return rowCells(entries, r); }
  // A set drops row order and duplicates, so tests that use it check the order or the row count
  // separately where that matters.
  std::set<std::string> names() const {
    std::set<std::string> result;
    for (int r = 1; r < entries.rowCount(); ++r) result.emplace(entries.cell(FILE_NAME, r));
    return result;
  }
  // Writes the cells without touching the row count; they become visible once a load makes the
  // list long enough.
  void fillAfterColumns(int rows) {
    for (int r = 1; r <= rows; ++r) {
      entries.setCell(DIR_PATH_AFTER, r, "old dir");
      entries.setCell(FILE_NAME_AFTER, r, "old name");
      entries.setCell(EDIT_STATE, r, "old mark");
    }
  }

  // The folder the dropped and given paths lie in.
  struct Folder {
    MemoryFileSystem& fs;
    std::string path() const { return "/home/user/"; }
    std::string operator/(const std::string& name) const { return path() + name; }
    void write(const std::string& name, const std::string& bytes) const { fs.addFile(path() + name, bytes); }
    void makeFolder(const std::string& name) const { fs.addFolder(path() + name); }
  };

  // Members are built in this order: folder binds to fs, and workspace takes entries, ui, fs and
  // folder, so it has to stay last.
  MemoryFileSystem fs;
  Folder folder{fs};
  EntryList entries;
  RecordingUserInterface ui;
  Workspace workspace{entries, ui, fs, folder.path()};
};

// The after columns are filled first, so the empty strings expected in row 1 prove that the drop
// cleared them. The status 1/2 means one path read and row 2 next.
TEST_F(LoadEntriesTest, OneDroppedFile) {
  fillAfterColumns(1);
  LoadEntries(workspace, {folder / "a.txt"}, LoadSource::Drop);
  EXPECT_EQ(entries.rowCount(), 2);
  EXPECT_EQ(row(1), (std::vector<std::string>{folder.path(), "a.txt", "", "", ""}));
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"ドロップされたファイルを読み込み中... ( 1/2 )"}));
  EXPECT_EQ(ui.cursors, (std::vector<bool>{true, false}));
  EXPECT_EQ(ui.processEventsCalls, 1);
}

// This test leaves workspace.currentFolder alone, and the relative paths stay relative: "a" gets
// an empty folder cell. The busy cursor is switched off at the end although only a drop switches
// it on, hence the single false.
TEST_F(LoadEntriesTest, CommandLineLeavesTheAfterColumnsAlone) {
  fillAfterColumns(2);
  LoadEntries(workspace, {"a", "sub/dir/b"}, LoadSource::CommandLine);
  EXPECT_EQ(row(1), (std::vector<std::string>{"", "a", "old dir", "old name", "old mark"}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"sub/dir/", "b", "old dir", "old name", "old mark"}));
  EXPECT_EQ(ui.statuses.back(), "コマンドライン引数のファイルを読み込み中... ( 2/3 )");
  EXPECT_EQ(ui.cursors, (std::vector<bool>{false}));
}

// The folder is split like a file path, into its parent and its own name; x inside it is not
// listed.
TEST_F(LoadEntriesTest, AFolderIsOneEntryWithTheOptionOff) {
  folder.makeFolder("F");
  folder.write("F/x", "");
  LoadEntries(workspace, {folder / "F"}, LoadSource::Drop);
  EXPECT_EQ(entries.rowCount(), 2);
  EXPECT_EQ(entries.cell(DIR_PATH, 1), folder.path());
  EXPECT_EQ(entries.cell(FILE_NAME, 1), "F");
}

// Two reserved rows minus the folder's own plus its four entries give 5. The subfolder is listed
// but not entered, so "deep" is missing, and the name that is not valid UTF-8 arrives byte for
// byte.
TEST_F(LoadEntriesTest, AFolderStandsForItsEntriesOneLevelDeep) {
  ui.setOption(Option::ConfigInDirectory, true);
  folder.makeFolder("F/sub");
  folder.write("F/sub/deep", "");
  folder.write("F/.hidden", "");
  folder.write("F/x", "");
  folder.write("F/\xff\xfe not utf-8", "");
  LoadEntries(workspace, {folder / "F"}, LoadSource::Drop);
  EXPECT_EQ(entries.rowCount(), 5);
  EXPECT_EQ(names(), (std::set<std::string>{".hidden", "sub", "x", "\xff\xfe not utf-8"}));
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(entries.cell(DIR_PATH, r), folder / "F/");
}

// A folder's entries come sorted by name as a file manager shows them, whatever order the
// file system gives; the paths given keep their own order.
TEST_F(LoadEntriesTest, AFolderIsListedByNameAndGivenPathsInTheirOrder) {
  ui.setOption(Option::ConfigInDirectory, true);
  // Written out of order and with mixed case, so neither the order of creation nor a plain byte
  // sort, which would put Photo_2.jpg before b, gives the expected list.
  for (const char* name : {"photo_10.jpg", "photo_9.jpg", "Photo_2.jpg", "photo_1.jpg", "b", "A", "photo_100.jpg"}) {
    folder.write(std::string("F/") + name, "");
  }
  folder.write("z", "");
  folder.write("a", "");
  LoadEntries(workspace, {folder / "z", folder / "F", folder / "a"}, LoadSource::Drop);
  std::vector<std::string> listed;
  for (int r = 1; r < entries.rowCount(); ++r) listed.emplace_back(entries.cell(FILE_NAME, r));
  EXPECT_EQ(listed, (std::vector<std::string>{"z", "A", "b", "photo_1.jpg", "Photo_2.jpg", "photo_9.jpg", "photo_10.jpg",
                                              "photo_100.jpg", "a"}));
}

// A takes row 1, so the next row is 2; F takes rows 2 and 3, so it is 4; E takes none and it stays
// 4. The row count goes from 4 to 5 and back to 4.
TEST_F(LoadEntriesTest, TheCounterFollowsTheNextFreeRow) {
  // A file, a folder of two and an empty folder.
  ui.setOption(Option::ConfigInDirectory, true);
  folder.makeFolder("F");
  folder.makeFolder("E");
  folder.write("F/x", "");
  folder.write("F/y", "");
  LoadEntries(workspace, {folder / "A", folder / "F", folder / "E"}, LoadSource::Drop);
  EXPECT_EQ(entries.rowCount(), 4);
  EXPECT_EQ(entries.cell(FILE_NAME, 1), "A");
  EXPECT_EQ(entries.cell(DIR_PATH, 2), folder / "F/");
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"ドロップされたファイルを読み込み中... ( 1/2 )",
                                                   "ドロップされたファイルを読み込み中... ( 2/4 )",
                                                   "ドロップされたファイルを読み込み中... ( 3/4 )"}));
}

// Each empty folder gives back its reserved row: 3, then 2, then 1, which leaves just row 0.
TEST_F(LoadEntriesTest, OnlyEmptyFoldersLeaveNoEntries) {
  ui.setOption(Option::ConfigInDirectory, true);
  folder.makeFolder("E1");
  folder.makeFolder("E2");
  LoadEntries(workspace, {folder / "E1", folder / "E2"}, LoadSource::CommandLine);
  EXPECT_EQ(entries.rowCount(), 1);
}

TEST_F(LoadEntriesTest, TheOptionIsReadForEachPath) {
  folder.makeFolder("F");
  folder.write("F/x", "");
  // Runs after the first path is written, so the first F is listed as a folder and the second one
  // is expanded to x.
  ui.onProcessEvents = [&] { ui.setOption(Option::ConfigInDirectory, true); };
  LoadEntries(workspace, {folder / "F", folder / "F"}, LoadSource::CommandLine);
  EXPECT_EQ(entries.rowCount(), 3);
  EXPECT_EQ(entries.cell(FILE_NAME, 1), "F");
  EXPECT_EQ(entries.cell(FILE_NAME, 2), "x");
}

// Adding a delimiter to "/" must not make it "//". The name "home" comes from the folder that
// SetUp creates.
TEST_F(LoadEntriesTest, TheRootKeepsItsSingleSlash) {
  ui.setOption(Option::ConfigInDirectory, true);
  fs.addFolder("/proc");
  fs.addFile("/tmp/x", "");
  LoadEntries(workspace, {"/"}, LoadSource::CommandLine);
  // Without any entries the loop below would pass without checking anything.
  ASSERT_GT(entries.rowCount(), 1);
  for (int r = 1; r < entries.rowCount(); ++r) EXPECT_EQ(entries.cell(DIR_PATH, r), "/");
  EXPECT_EQ(names(), (std::set<std::string>{"home", "proc", "tmp"}));
}

// F/x shows up in rows 1 and 3 as given and in row 2 through its folder; nothing is merged. The
// missing path is not a directory, so it takes the file branch.
TEST_F(LoadEntriesTest, DuplicatesAndMissingPathsAreListed) {
  ui.setOption(Option::ConfigInDirectory, true);
  folder.makeFolder("F");
  folder.write("F/x", "");
  LoadEntries(workspace, {folder / "F/x", folder / "F", folder / "F/x", folder / "missing"},
              LoadSource::Drop);
  EXPECT_EQ(entries.rowCount(), 5);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(entries.cell(FILE_NAME, r), "x");
  EXPECT_EQ(entries.cell(FILE_NAME, 4), "missing");
}

// The second load writes rows 1 and 2 and sets the row count to 3. Rows 3 to 10 lie beyond that
// count but keep their cells, which can still be read.
TEST_F(LoadEntriesTest, ASmallerLoadHidesTheRowsOfTheLargerOne) {
  std::vector<std::string> ten, two{"/p/one", "/p/two"};
  for (int i = 1; i <= 10; ++i) ten.push_back("/q/f" + std::to_string(i));
  LoadEntries(workspace, ten, LoadSource::Drop);
  LoadEntries(workspace, two, LoadSource::Drop);
  EXPECT_EQ(entries.rowCount(), 3);
  for (int r = 3; r <= 10; ++r) EXPECT_EQ(entries.cell(FILE_NAME, r), "f" + std::to_string(r));
  EXPECT_EQ(entries.cell(DIR_PATH, 10), "/q/");
}

// The count is taken inside processEvents, once per path, and must be back at 0 when LoadEntries
// has returned.
TEST_F(LoadEntriesTest, CountsItselfAsARunningStep) {
  std::vector<int> seen;
  ui.onProcessEvents = [&] { seen.push_back(workspace.stepsRunning); };
  LoadEntries(workspace, {"/p/one", "/p/two"}, LoadSource::Drop);
  EXPECT_EQ(seen, (std::vector<int>{1, 1}));
  EXPECT_EQ(workspace.stepsRunning, 0);
}

// Only the row count shrinks, from 3 to 2: row 1 keeps its cells, and row 2 is hidden but still
// holds "two".
TEST_F(LoadEntriesTest, NewShowsRowOneAsItWas) {
  LoadEntries(workspace, {"/p/one", "/p/two"}, LoadSource::Drop);
  NewNormalClick(workspace);
  EXPECT_EQ(workspace.runState, rsStopWait);
  EXPECT_EQ(entries.rowCount(), 2);
  EXPECT_EQ(row(1), (std::vector<std::string>{"/p/", "one", "", "", ""}));
  EXPECT_EQ(entries.cell(FILE_NAME, 2), "two");
}

TEST_F(LoadEntriesTest, PathsAreMadeAbsoluteInTheCurrentFolderAsTheyAreLoaded) {
  workspace.currentFolder = "/home/u";
  LoadEntries(workspace, {"a", "sub/./dir//b", "dir/", "/", "/abs/c"}, LoadSource::CommandLine);
  ASSERT_EQ(entries.rowCount(), 6);
  // The trailing slash of "dir/" is dropped before the split, so "dir" becomes the name; "/" has
  // no name part and leaves that cell empty.
  const std::pair<const char*, const char*> expected[] = {
      {"/home/u/", "a"}, {"/home/u/sub/dir/", "b"}, {"/home/u/", "dir"}, {"/", ""}, {"/abs/", "c"}};
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(entries.cell(DIR_PATH, r), expected[r - 1].first) << r;
    EXPECT_EQ(entries.cell(FILE_NAME, r), expected[r - 1].second) << r;
  }

  // A folder given with its trailing '/' still stands for its contents.
  folder.makeFolder("dir");
  folder.write("dir/x", "");
  ui.setOption(Option::ConfigInDirectory, true);
  // This folder ends in a slash, unlike the one above, and joining must not double it.
  workspace.currentFolder = folder.path();
  LoadEntries(workspace, {"dir/"}, LoadSource::Drop);
  ASSERT_EQ(entries.rowCount(), 2);
  EXPECT_EQ(entries.cell(DIR_PATH, 1), folder / "dir/");
  EXPECT_EQ(entries.cell(FILE_NAME, 1), "x");
}

}  // namespace
}  // namespace tavisto
