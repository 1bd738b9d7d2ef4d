#include "core/rename_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <system_error>

#include "core/entry_list.h"
#include "core/error.h"
#include "core/recording_user_interface.h"
#include "core/temp_folder.h"
#include "core/workspace.h"
#include "platform/real_file_system.h"

namespace tavisto {
namespace {

constexpr const char* kUnchanged = "  △変更無し";
constexpr const char* kDone = "  ○";
constexpr const char* kFailed = "×変更失敗";
constexpr int kIsADirectory = static_cast<int>(std::errc::is_a_directory);
constexpr int kNoSpace = static_cast<int>(std::errc::no_space_on_device);

// The real file system, with a hook before each move and undo files whose writes can fail.
class HookedFileSystem : public RealFileSystem {
 public:
  Opened<OutputFile> createFile(const std::string& path) override {
    Opened<OutputFile> opened = RealFileSystem::createFile(path);
    if (opened.file && !failingFile.empty() && path.ends_with(failingFile)) {
      opened.file = std::make_unique<FailingFile>(std::move(opened.file), failAfterWrites);
    }
    return opened;
  }
  int moveFile(const std::string& from, const std::string& to) override {
    ++moves;
    if (beforeMove) beforeMove(from, to);
    return RealFileSystem::moveFile(from, to);
  }

  std::function<void(const std::string&, const std::string&)> beforeMove;
  std::string failingFile;  // the end of the path whose writes fail
  int failAfterWrites = 0;  // writes that succeed before the failure
  int moves = 0;

 private:
  class FailingFile : public OutputFile {
   public:
    FailingFile(std::unique_ptr<OutputFile> file, int goodWrites)
        : m_file(std::move(file)), m_goodWrites(goodWrites) {}
    int write(std::string_view bytes) override {
      if (m_goodWrites-- <= 0) return kNoSpace;
      return m_file->write(bytes);
    }
    int flush() override { return m_file->flush(); }
    int close() override { return m_file->close(); }

   private:
    std::unique_ptr<OutputFile> m_file;
    int m_goodWrites;
  };
};

struct Entry {
  std::string dir;
  std::string name;
  std::string dirAfter;
  std::string nameAfter;
};

class RenameRunTest : public ::testing::Test {
 protected:
  void SetUp() override { folder.makeFolder("files"); }

  std::string files() const { return folder / "files/"; }
  void setEntries(const std::vector<Entry>& rows) {
    entries.setRowCount(static_cast<int>(rows.size()) + 1);
    int r = 1;
    for (const Entry& row : rows) {
      entries.setCell(ROW_COUNT, r, std::to_string(r));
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
  std::vector<std::string> marks() const {
    std::vector<std::string> result;
    for (int r = 1; r < entries.rowCount(); ++r) result.emplace_back(entries.cell(EDIT_STATE, r));
    return result;
  }
  std::vector<std::string> cellsBesidesMarks() const {
    std::vector<std::string> result;
    for (int r = 0; r < entries.rowCount(); ++r)
      for (Column c : {ROW_COUNT, DIR_PATH, FILE_NAME, DIR_PATH_AFTER, FILE_NAME_AFTER})
        result.emplace_back(entries.cell(c, r));
    return result;
  }
  std::set<std::string> filesPresent() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(files()))
      names.insert(entry.path().filename().string());
    return names;
  }
  void fillUndoFiles() {
    folder.write("~tmp_old.txt", "earlier old\r\n");
    folder.write("~tmp_new.txt", "earlier new\r\n");
  }
  std::string undoOld() const { return folder.read("~tmp_old.txt"); }
  std::string undoNew() const { return folder.read("~tmp_new.txt"); }

  TempFolder folder;
  EntryList entries;
  RecordingUserInterface ui;
  HookedFileSystem fs;
  Workspace workspace{entries, ui, fs, folder.path()};
};

TEST_F(RenameRunTest, NoEntryChanged) {
  folder.write("files/a", "a");
  folder.write("files/b", "b");
  fillUndoFiles();
  setEntries({renamed("a", "a"), renamed("b", "b")});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].text, "ファイル名を一括更新します。よろしいですか?");
  EXPECT_EQ(ui.questions[0].caption, "ファイル名更新確認");
  EXPECT_EQ(marks(), (std::vector<std::string>{kUnchanged, kUnchanged}));
  EXPECT_EQ(fs.moves, 0);
  EXPECT_TRUE(folder.exists("~tmp_old.txt"));
  EXPECT_TRUE(folder.exists("~tmp_new.txt"));
  EXPECT_EQ(undoOld(), "");
  EXPECT_EQ(undoNew(), "");
  EXPECT_EQ(ui.status(), "処理完了 総数=2  成功=0  変更無し=2");
}

TEST_F(RenameRunTest, OneMovedAndTwoUnchanged) {
  for (const char* name : {"a", "b", "c"}) folder.write(std::string("files/") + name, name);
  setEntries({renamed("a", "a"), renamed("b", "d"), renamed("c", "c")});
  const auto before = cellsBesidesMarks();
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(marks(), (std::vector<std::string>{kUnchanged, kDone, kUnchanged}));
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"a", "c", "d"}));
  EXPECT_EQ(folder.read("files/d"), "b");
  EXPECT_EQ(undoOld(), files() + "b\r\n");
  EXPECT_EQ(undoNew(), files() + "d\r\n");
  EXPECT_EQ(cellsBesidesMarks(), before);  // the old names stay in the list
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{
                             "ファイル名変更中... ( 2 )",
                             "処理完了 総数=3",
                             "処理完了 総数=3  成功=1",
                             "処理完了 総数=3  成功=1  変更無し=2",
                         }));
  EXPECT_EQ(ui.processEventsCalls, 1);
}

TEST_F(RenameRunTest, AFailureAddsTheErrorPartAndIsTheResult) {
  for (const char* name : {"a", "b", "c"}) folder.write(std::string("files/") + name, name);
  setEntries({renamed("a", "a"), renamed("missing", "x"), renamed("b", "e"), renamed("c", "c")});
  EXPECT_EQ(ExecuteRename(workspace), 1);
  EXPECT_EQ(marks(), (std::vector<std::string>{kUnchanged, kFailed, kDone, kUnchanged}));
  EXPECT_EQ(ui.status(), "処理完了 総数=4  変換エラー=1  成功=1  変更無し=2");
  EXPECT_EQ(undoOld(), files() + "b\r\n");
  EXPECT_EQ(undoNew(), files() + "e\r\n");
}

TEST_F(RenameRunTest, ALetterCaseChange) {
  folder.write("files/name.txt", "n");
  setEntries({renamed("name.txt", "Name.TXT")});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(marks(), (std::vector<std::string>{kDone}));
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"Name.TXT"}));
}

TEST_F(RenameRunTest, TwoEntriesSwappingNamesBothFail) {
  folder.write("files/a", "a");
  folder.write("files/b", "b");
  setEntries({renamed("a", "b"), renamed("b", "a")});
  EXPECT_EQ(ExecuteRename(workspace), 2);
  EXPECT_EQ(marks(), (std::vector<std::string>{kFailed, kFailed}));
  EXPECT_EQ(folder.read("files/a"), "a");
  EXPECT_EQ(folder.read("files/b"), "b");
  EXPECT_EQ(undoOld(), "");
  EXPECT_EQ(undoNew(), "");
  EXPECT_EQ(ui.status(), "処理完了 総数=2  変換エラー=2  成功=0  変更無し=0");
}

TEST_F(RenameRunTest, AnExistingTargetIsNeverReplaced) {
  folder.write("files/a", "a");
  folder.write("files/taken", "keep me");
  folder.makeFolder("files/dir");
  setEntries({renamed("a", "taken"), renamed("a", "dir")});
  EXPECT_EQ(ExecuteRename(workspace), 2);
  EXPECT_EQ(folder.read("files/taken"), "keep me");
  EXPECT_EQ(folder.read("files/a"), "a");
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"a", "dir", "taken"}));
}

TEST_F(RenameRunTest, ASecondRunOnTheSameListFailsAndEmptiesTheJournal) {
  folder.write("files/a", "a");
  folder.write("files/b", "b");
  setEntries({renamed("a", "x"), renamed("b", "y")});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_NE(undoOld(), "");
  EXPECT_EQ(ExecuteRename(workspace), 2);
  EXPECT_EQ(marks(), (std::vector<std::string>{kFailed, kFailed}));
  EXPECT_EQ(undoOld(), "");
  EXPECT_EQ(undoNew(), "");
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"x", "y"}));
}

// Before the edit file is read back the after-columns are empty.
TEST_F(RenameRunTest, BeforeAnyReadBackEveryEntryFails) {
  for (bool noDirEdit : {false, true}) {
    SCOPED_TRACE(noDirEdit ? "folders editable" : "names only");
    ui.setOption(Option::ConfigNoDirEdit, noDirEdit);
    folder.write("files/a", "a");
    folder.makeFolder("files/sub");
    setEntries({{files(), "a", "", ""}, {files(), "sub", "", ""}});
    EXPECT_EQ(ExecuteRename(workspace), 2);
    EXPECT_EQ(marks(), (std::vector<std::string>{kFailed, kFailed}));
    EXPECT_EQ(filesPresent(), (std::set<std::string>{"a", "sub"}));
    EXPECT_EQ(undoOld(), "");
    EXPECT_EQ(undoNew(), "");
  }
}

TEST_F(RenameRunTest, CancelTouchesNothing) {
  folder.write("files/a", "a");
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
  folder.write("files/a", "a");
  setEntries({renamed("a", "b")});
  ui.setOption(Option::ConfigConfilmNameEdit, true);
  ui.answers = {false};  // would cancel if asked
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"b"}));
}

TEST_F(RenameRunTest, UndoFilesThatCannotBeCreatedStopTheRunBeforeAnyMove) {
  folder.write("files/a", "a");
  fillUndoFiles();
  std::filesystem::remove(folder / "~tmp_new.txt");
  folder.makeFolder("~tmp_new.txt");  // a folder where the file should be
  setEntries({renamed("a", "b")});
  try {
    ExecuteRename(workspace);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "ファイルの操作に失敗しました (" + fs.errorText(kIsADirectory) + ")");
  }
  EXPECT_EQ(undoOld(), "");  // created first
  EXPECT_EQ(fs.moves, 0);
  EXPECT_EQ(marks(), (std::vector<std::string>{"old mark"}));
  EXPECT_TRUE(ui.statuses.empty());

  Workspace missing{entries, ui, fs, folder / "no-such-folder/"};
  EXPECT_THROW(ExecuteRename(missing), Error);
  EXPECT_EQ(fs.moves, 0);
}

TEST_F(RenameRunTest, FoldersMoveWithEditableFolderPaths) {
  ui.setOption(Option::ConfigNoDirEdit, true);
  folder.makeFolder("files/dir/inner");
  folder.write("files/dir/inner/x", "x");
  folder.makeFolder("files/target");
  folder.write("files/f", "f");
  setEntries({{files(), "dir", files() + "target/", "moved"}, {files(), "f", files() + "target/moved/", "g"}});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(marks(), (std::vector<std::string>{kDone, kDone}));
  EXPECT_EQ(folder.read("files/target/moved/inner/x"), "x");
  EXPECT_EQ(folder.read("files/target/moved/g"), "f");
  EXPECT_EQ(undoOld(), files() + "dir\r\n" + files() + "f\r\n");
  EXPECT_EQ(undoNew(), files() + "target/moved\r\n" + files() + "target/moved/g\r\n");
}

TEST_F(RenameRunTest, WithFixedFoldersTheAfterFolderIsIgnored) {
  folder.write("files/a", "a");
  setEntries({{files(), "a", folder / "elsewhere/", "b"}});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"b"}));
}

// The option is read for each row, not once at the start.
TEST_F(RenameRunTest, TheFolderOptionIsReadForEachRow) {
  folder.makeFolder("files/sub");
  folder.write("files/a", "a");
  folder.write("files/b", "b");
  setEntries({renamed("a", "a2"), {files(), "b", files() + "sub/", "b2"}});
  fs.beforeMove = [&](const std::string&, const std::string&) { ui.setOption(Option::ConfigNoDirEdit, true); };
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(folder.read("files/sub/b2"), "b");
}

// Each success reaches the undo files before the next move starts.
TEST_F(RenameRunTest, TheJournalIsOnDiskBeforeTheNextMove) {
  for (const char* name : {"a", "b", "c"}) folder.write(std::string("files/") + name, name);
  setEntries({renamed("a", "a2"), renamed("b", "b2"), renamed("c", "c2")});
  std::vector<std::string> seen;
  fs.beforeMove = [&](const std::string&, const std::string&) { seen.push_back(undoOld() + "|" + undoNew()); };
  EXPECT_EQ(ExecuteRename(workspace), 0);
  const std::string a = files() + "a\r\n", a2 = files() + "a2\r\n", b = files() + "b\r\n", b2 = files() + "b2\r\n";
  EXPECT_EQ(seen, (std::vector<std::string>{"|", a + "|" + a2, a + b + "|" + a2 + b2}));
}

TEST_F(RenameRunTest, AFailedJournalWriteStopsTheRun) {
  for (const char* name : {"a", "b", "c"}) folder.write(std::string("files/") + name, name);
  setEntries({renamed("a", "a2"), renamed("b", "b2"), renamed("c", "c2")});
  fs.failingFile = "~tmp_new.txt";
  fs.failAfterWrites = 1;
  try {
    ExecuteRename(workspace);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "Undoファイルへの書き込みに失敗しました (" + fs.errorText(kNoSpace) + ")");
  }
  // Row 2 was moved before its journal line failed; row 3 was never tried.
  EXPECT_EQ(marks(), (std::vector<std::string>{kDone, kDone, "old mark"}));
  EXPECT_EQ(filesPresent(), (std::set<std::string>{"a2", "b2", "c"}));
  EXPECT_EQ(undoOld(), files() + "a\r\n" + files() + "b\r\n");
  EXPECT_EQ(undoNew(), files() + "a2\r\n");
  EXPECT_EQ(ui.status(), "ファイル名変更中... ( 2 )");  // no summary
}

// A path whose journal line would read back as another path is never moved.
TEST_F(RenameRunTest, PathsTheJournalCannotCarryAreRefused) {
  const std::string lf("x\ny"), cr("x\ry"), eof("x\x1ay");
  for (const std::string& odd : {lf, cr, eof}) folder.write("files/" + odd, "odd");
  folder.write("files/plain", "plain");
  setEntries({renamed(lf, "z1"), renamed(cr, "z2"), renamed(eof, "z3"), renamed("plain", "p\nq"),
              renamed("plain", "p\rq"), renamed("plain", "p\x1aq")});
  EXPECT_EQ(ExecuteRename(workspace), 6);
  EXPECT_EQ(fs.moves, 0);
  EXPECT_EQ(filesPresent(), (std::set<std::string>{lf, cr, eof, "plain"}));
  EXPECT_EQ(undoOld(), "");
  EXPECT_EQ(undoNew(), "");
}

TEST_F(RenameRunTest, NamesWithTabsAndBlanksAreJournalledWhole) {
  folder.write("files/a", "a");
  setEntries({renamed("a", " tab\there ")});
  EXPECT_EQ(ExecuteRename(workspace), 0);
  EXPECT_EQ(undoNew(), files() + " tab\there \r\n");
}

// /dev/shm and the test folder are two file systems on most machines.
TEST_F(RenameRunTest, AMoveAcrossFileSystems) {
  const std::string shm = "/dev/shm/tavisto-run-test-" + std::to_string(std::random_device()()) + "/";
  std::error_code error;
  if (!std::filesystem::create_directory(shm, error)) GTEST_SKIP() << "no writable /dev/shm";
  struct Cleanup {
    std::string path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{shm};
  std::ofstream(shm + "probe") << "p";
  std::filesystem::create_hard_link(shm + "probe", files() + "probe", error);
  if (error != std::errc::cross_device_link) GTEST_SKIP() << "/dev/shm and the test folder are one file system";
  std::filesystem::remove(shm + "probe");

  ui.setOption(Option::ConfigNoDirEdit, true);
  std::ofstream(shm + "a", std::ios::binary) << "across";
  std::ofstream(shm + "b", std::ios::binary) << "blocked";
  folder.write("files/taken", "keep");
  setEntries({{shm, "a", files(), "a"}, {shm, "b", files(), "taken"}});
  EXPECT_EQ(ExecuteRename(workspace), 1);
  EXPECT_EQ(marks(), (std::vector<std::string>{kDone, kFailed}));
  EXPECT_EQ(folder.read("files/a"), "across");
  EXPECT_EQ(folder.read("files/taken"), "keep");
  EXPECT_FALSE(std::filesystem::exists(shm + "a"));
  EXPECT_TRUE(std::filesystem::exists(shm + "b"));
}

}  // namespace
}  // namespace tavisto
